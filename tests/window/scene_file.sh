#!/usr/bin/env bash
# A scene file in the real window: more than one file argument is a usage error; started with the
# file, the camera frames its bodies; a body is dragged; Save as writes the dragged world (and
# asks before replacing), and it loads back headless; with Watch on, the file rewritten
# atomically and in place shows the new world within a second, and a broken file shows the
# loader's message while the old world keeps running; a missing file opened from the panel shows
# the message there and leaves the running world.
source "$SOURCE_DIR/tests/lib/window.sh"
RUN="$BUILD_DIR/tools/testbed-run/testbed-run"

ERROR_COLOUR="255,51,51"
ERROR_LINES="900x30+0+20"

# Two static boxes at x = 180 and 220, a crate at x = CRATE_X and a spinning box above it, with no
# gravity. Framed, the 44 m from the left box to the right one fill the view but for the margin:
# about 19.7 pixels a metre, centred on (200, 104.75).
level() {
  local crate_x="$1" box='"vertices": {"x": [-2, 2, 2, -2], "y": [-2, -2, 2, 2]}'
  cat <<EOF
{
  "gravity": {"x": 0, "y": 0},
  "body": [
    {"name": "left", "type": 0, "position": {"x": 180, "y": 100}, "fixture": [{"polygon": {$box}}]},
    {"name": "right", "type": 0, "position": {"x": 220, "y": 100}, "fixture": [{"polygon": {$box}}]},
    {"name": "crate", "type": 2, "position": {"x": $crate_x, "y": 100}, "linearDamping": 5,
     "massData-mass": 1, "fixture": [{"density": 1, "polygon": {$box}}]},
    {"name": "spinner", "type": 2, "position": {"x": 200, "y": 110}, "angularVelocity": 3, "awake": true,
     "massData-mass": 1, "massData-I": 1,
     "fixture": [{"polygon": {"vertices": {"x": [-1.5, 1.5, 1.5, -1.5], "y": [-1, -1, 1, 1]}}}]}
  ]
}
EOF
}
LEFT_BOX="30x30+68+438"
RIGHT_BOX="30x30+854+438"
CRATE_AT_200="30x30+461+438"
CRATE_AT_190="30x30+264+438"
CRATE_AT_210="30x30+658+438"
SPINNER="60x60+446+227"

shows() { [ "$(region_mean "$1" "$2" green)" -gt 10 ]; }
empty() { [ "$(region_mean "$1" "$2" green)" -le 2 ]; }

files="$window_tmp/files"
mkdir "$files"
level 200 >"$files/level.json"

start_display
run_gl_program "$TESTBED_BIN" one.json two.json >/dev/null 2>"$window_tmp/usage.txt"
[ $? = 2 ] || fail "two file arguments did not give a usage error"
grep -qx "testbed: one scene file at most: 'two.json' is a second (see --help)" "$window_tmp/usage.txt" ||
  fail "no usage line: $(cat "$window_tmp/usage.txt")"

start_app "$BUILD_DIR/Testbed" "$files/level.json"
screenshot "$window_tmp/framed.png"
for region in "$LEFT_BOX" "$RIGHT_BOX" "$CRATE_AT_200" "$SPINNER"; do
  shows "$window_tmp/framed.png" "$region" || fail "no body at $region after framing"
done
empty "$window_tmp/framed.png" "$CRATE_AT_190" || fail "something drawn between the bodies"
[ "$(count_colour "$window_tmp/framed.png" "$TITLE_REGION" "$TEXT_COLOUR")" -gt 20 ] ||
  fail "no title"

# Drag the crate 3 m up.
xdotool mousemove --window "$WINDOW" 476 453 mousedown 1 2>/dev/null
for y in 440 425 410 395; do
  xdotool mousemove --window "$WINDOW" 476 "$y" 2>/dev/null
  sleep 0.1
done
sleep 1.5
xdotool mouseup 1 2>/dev/null
sleep 0.5
screenshot "$window_tmp/dragged.png"
empty "$window_tmp/dragged.png" "$CRATE_AT_200" || fail "the crate did not leave its place"
shows "$window_tmp/dragged.png" "30x30+461+380" || fail "the crate is not where it was dragged"

# Save as a decimal file; it loads back headless with the crate where it was dragged.
saved="$files/saved.json"
click_control Decimal
type_into Path "$saved"
click_control "Save as"
sleep 0.5
[ -f "$saved" ] || fail "Save as wrote no file: $(app_output)"
"$RUN" --file "$saved" --frames 1 --text >"$window_tmp/saved.txt" 2>&1 ||
  fail "the saved file does not load headless: $(cat "$window_tmp/saved.txt")"
grep -qx "saved.json: 4 bodies, 4 fixtures, 0 joints" "$window_tmp/saved.txt" ||
  fail "the saved file holds another world: $(cat "$window_tmp/saved.txt")"
crate_y="$(sed 's|//.*||' "$saved" | python3 -c '
import json, sys
bodies = json.load(sys.stdin)["body"]
print([b for b in bodies if b.get("name") == "crate"][0]["position"]["y"])')"
python3 -c "import sys; sys.exit(0 if 101.5 < $crate_y < 104.5 else 1)" ||
  fail "the saved crate is at y = $crate_y, not where it was dragged"

# Saving again over it waits for the confirming click.
cp "$saved" "$window_tmp/first-save.json"
sleep 0.3
click_control "Save as"
sleep 0.5
cmp -s "$saved" "$window_tmp/first-save.json" || fail "an existing file was replaced unasked"
click_control "Replace file"
sleep 0.5
cmp -s "$saved" "$window_tmp/first-save.json" && fail "Replace did not write the file"

# Watch: replaced by a rename, then rewritten in place; each shows within a second.
level 190 >"$files/next.json"
mv "$files/next.json" "$files/level.json"
sleep 1
screenshot "$window_tmp/renamed.png"
shows "$window_tmp/renamed.png" "$CRATE_AT_190" || fail "the renamed-in file did not show"
level 210 >"$files/level.json"
sleep 1
screenshot "$window_tmp/rewritten.png"
shows "$window_tmp/rewritten.png" "$CRATE_AT_210" || fail "the rewritten file did not show"
empty "$window_tmp/rewritten.png" "$CRATE_AT_190" || fail "the old crate is still drawn"

# A broken file: the message in the colour of errors, the old world still there and running.
printf '{ "body": [ ' >"$files/level.json"
sleep 1
screenshot "$window_tmp/broken.png"
[ "$(count_colour "$window_tmp/broken.png" "$ERROR_LINES" "$ERROR_COLOUR")" -gt 50 ] ||
  fail "no message in the colour of errors"
app_output | grep -q "^Failed to parse .*level.json" || fail "no loader message: $(app_output)"
shows "$window_tmp/broken.png" "$CRATE_AT_210" || fail "the old world is gone"
sleep 0.3
screenshot "$window_tmp/broken-later.png"
[ "$(pixels_changed "$window_tmp/broken.png" "$window_tmp/broken-later.png" "$SPINNER")" -gt 20 ] ||
  fail "the old world stopped running"

# Opening a missing file from the panel: the message in the panel, the running world stays.
find_control Hex
PANEL_MESSAGE="200x40+952+$((CONTROL_TOP + CONTROL_HEIGHT))"
type_into Path "$files/missing.json"
hold_key Return 0.15
sleep 0.5
screenshot "$window_tmp/missing.png"
[ "$(count_colour "$window_tmp/missing.png" "$PANEL_MESSAGE" "$ERROR_COLOUR")" -gt 50 ] ||
  fail "no message in the panel about the missing file"
shows "$window_tmp/missing.png" "$CRATE_AT_210" || fail "the running world is gone"
kill -0 "$app_pid" || fail "the application died"
echo "scene_file: passed"
