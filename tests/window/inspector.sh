#!/usr/bin/env bash
# The body inspector in the real window: a plain click on a body of an opened scene file selects
# it and outlines it, and the panel's Selection section, opened and scrolled to, shows its name
# and mass (another body shows another name and mass); its fixture's friction is edited in place,
# a density that would leave it without mass is refused under its field, Save as writes the
# edited world, and the saved file holds the new friction; a click on empty space clears it.
source "$SOURCE_DIR/tests/lib/window.sh"

OUTLINE_COLOUR="255,204,26"
ERROR_COLOUR="255,51,51"
CRATE="475 358"
LEFT_BOX="81 358"
EMPTY_SPACE="300 600"
CRATE_OUTLINE="100x100+425+308"

box='"vertices": {"x": [-2, 2, 2, -2], "y": [-2, -2, 2, 2]}'
files="$window_tmp/files"
mkdir "$files"
cat >"$files/level.json" <<EOF2
{
  "gravity": {"x": 0, "y": 0},
  "body": [
    {"name": "left", "type": 0, "position": {"x": 180, "y": 100}, "fixture": [{"polygon": {$box}}]},
    {"name": "right", "type": 0, "position": {"x": 220, "y": 100}, "fixture": [{"polygon": {$box}}]},
    {"name": "crate", "type": 2, "position": {"x": 200, "y": 100}, "linearDamping": 5,
     "fixture": [{"name": "lid", "density": 0.25, "friction": 0.3, "polygon": {$box}}]}
  ]
}
EOF2

start_display
start_app "$BUILD_DIR/Testbed" "$files/level.json"
screenshot "$window_tmp/before.png"
[ "$(count_colour "$window_tmp/before.png" "$CRATE_OUTLINE" "$OUTLINE_COLOUR")" = 0 ] ||
  fail "an outline before any click"

click_at $CRATE
sleep 0.3
screenshot "$window_tmp/selected.png"
[ "$(pixels_changed "$window_tmp/before.png" "$window_tmp/selected.png" "$PANEL_REGION")" = 0 ] ||
  fail "a selection moved the panel"
click_control Selection
scroll_panel 5
# The rows of the body's name and mass across the panel.
find_control Name
NAME_ROW="180x14+957+$CONTROL_TOP"
find_control Mass
MASS_ROW="180x14+957+$CONTROL_TOP"
screenshot "$window_tmp/crate.png"
[ "$(count_colour "$window_tmp/crate.png" "$CRATE_OUTLINE" "$OUTLINE_COLOUR")" -gt 100 ] ||
  fail "the clicked crate is not outlined"

click_at $LEFT_BOX
sleep 0.5
screenshot "$window_tmp/left.png"
[ "$(count_colour "$window_tmp/left.png" "$CRATE_OUTLINE" "$OUTLINE_COLOUR")" = 0 ] ||
  fail "the crate is still outlined with another body selected"
for row in "$NAME_ROW" "$MASS_ROW"; do
  [ "$(region_mean "$window_tmp/crate.png" "$row" green)" -gt 5 ] || fail "nothing shown at $row"
  [ "$(pixels_changed "$window_tmp/crate.png" "$window_tmp/left.png" "$row")" -gt 10 ] ||
    fail "the crate (mass 1) and the static box (mass 0) show the same $row"
done

click_at $CRATE
sleep 0.3
screenshot "$window_tmp/again.png"
for row in "$NAME_ROW" "$MASS_ROW"; do
  [ "$(pixels_changed "$window_tmp/crate.png" "$window_tmp/again.png" "$row")" = 0 ] ||
    fail "the crate shows another $row when selected again"
done

# Friction 0.75, typed into the field and applied with Enter (held: the panel reads keys once
# a frame).
type_into "Fixture 0/Friction" 0.75
hold_key Return 0.15
sleep 0.3

# Density 0 would leave the dynamic crate without mass: refused, with the reason right under the
# field it was typed in.
type_into "Fixture 0/Density" 0
hold_key Return 0.15
sleep 0.3
find_control "Fixture 0/Density"
UNDER_DENSITY="190x30+955+$((CONTROL_TOP + CONTROL_HEIGHT))"
screenshot "$window_tmp/refused.png"
[ "$(count_colour "$window_tmp/refused.png" "$UNDER_DENSITY" "$ERROR_COLOUR")" -gt 30 ] ||
  fail "no refusal under the density field"

saved="$files/saved.json"
scroll_panel 4
click_control Decimal
type_into Path "$saved"
click_control "Save as"
sleep 0.5
[ -f "$saved" ] || fail "Save as wrote no file: $(app_output)"
friction="$(sed 's|//.*||' "$saved" | python3 -c '
import json, sys
bodies = json.load(sys.stdin)["body"]
lid = [b for b in bodies if b.get("name") == "crate"][0]["fixture"][0]
print(lid["friction"], lid["density"])')"
[ "$friction" = "0.75 0.25" ] || fail "the saved crate's friction and density are $friction"

click_at $EMPTY_SPACE
sleep 0.3
screenshot "$window_tmp/cleared.png"
[ "$(count_colour "$window_tmp/cleared.png" "$CRATE_OUTLINE" "$OUTLINE_COLOUR")" = 0 ] ||
  fail "a click on empty space left the crate selected"
echo "inspector: passed"
