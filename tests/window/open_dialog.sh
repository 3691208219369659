#!/usr/bin/env bash
# The panel's Open file section in the real window: a folder typed in the path field shows its
# folders and scene files, a folder is entered and "../" goes back up, a file is opened with one
# click and joins the files opened in this run, from which it opens again; and a scene file
# rewritten on disk shows the time and count of the reload in its header.
source "$SOURCE_DIR/tests/lib/window.sh"

CENTRE_BOX="30x30+461+345"
LEFT_BOX="30x30+100+345"
RELOAD_NOTE="300x14+310+19"

box='"vertices": {"x": [-2, 2, 2, -2], "y": [-2, -2, 2, 2]}'
lv="$window_tmp/levels"
mkdir -p "$lv/sub"
one_box() { printf '{"body": [{"type": 0, "fixture": [{"polygon": {%s}}]}]}' "$box"; }
one_box >"$lv/a.json"
printf '{"body": [{"type": 0, "position": {"x": -10, "y": 0}, "fixture": [{"polygon": {%s}}]}, {"type": 0, "position": {"x": 10, "y": 0}, "fixture": [{"polygon": {%s}}]}]}' \
  "$box" "$box" >"$lv/b.json"
one_box >"$lv/sub/c.json"
printf 'not a scene' >"$lv/notes.txt"

# A click on the named row, then the pointer off the panel so that no row shows it hovering.
choose() {
  click_control "$1"
  xdotool mousemove --window "$WINDOW" 500 650 2>/dev/null
}
shows() { [ "$(region_mean "$SHOT" "$1" green)" -gt 10 ]; }
empty() { [ "$(region_mean "$SHOT" "$1" green)" -le 2 ]; }
list_shown() { [ "$(pixels_changed "$window_tmp/typed.png" "$SHOT" "$LIST_REGION")" -gt 2000 ]; }
list_changed() { [ "$(pixels_changed "$1" "$SHOT" "$LIST_REGION")" -gt 50 ]; }
list_is() { [ "$(pixels_changed "$1" "$SHOT" "$LIST_REGION")" -lt 5 ]; }
text_in() { [ "$(count_colour "$SHOT" "$1" "$TEXT_COLOUR")" -gt 20 ]; }
no_text_in() { [ "$(count_colour "$SHOT" "$1" "$TEXT_COLOUR")" = 0 ]; }

start_display
start_app "$lv" "$lv/a.json"
until_shown shows "$CENTRE_BOX" || fail "a.json is not shown"
no_text_in "$RELOAD_NOTE" || fail "a reload is shown before any"

type_into Path "$lv"
# The pointer leaves the field first: the list opens below it, where a row under the pointer
# would show it hovering in one picture and not in the next.
xdotool mousemove --window "$WINDOW" 500 650 2>/dev/null
sleep 0.2
screenshot "$window_tmp/typed.png"
hold_key Return 0.15
# The folder's list: "../" first, then sub/, a.json, b.json.
find_control "Files/../"
LIST_REGION="170x140+958+$((CONTROL_TOP - 2))"
until_shown list_shown || fail "the folder's list did not show"
cp "$SHOT" "$window_tmp/top.png"

# sub/ is entered, ../ leads back.
choose Files/sub/
until_shown list_changed "$window_tmp/top.png" || fail "sub/ was not entered"
choose Files/../
until_shown list_is "$window_tmp/top.png" || fail "../ did not lead back"

choose Files/b.json
until_shown empty "$CENTRE_BOX" || fail "b.json did not open"
shows "$LEFT_BOX" || fail "b.json's left box is missing"

# Opened in this run: b.json, then a.json, which opens again.
scroll_panel 5
choose Opened/a.json
until_shown shows "$CENTRE_BOX" || fail "a.json did not open from the files opened in this run"
empty "$LEFT_BOX" || fail "b.json's box is still shown"

# Rewritten on disk with nothing visible changed: the header says it was reloaded.
no_text_in "$RELOAD_NOTE" || fail "a reload is shown before any"
one_box >"$lv/a.json.new"
mv "$lv/a.json.new" "$lv/a.json"
until_shown text_in "$RELOAD_NOTE" || fail "the reload is not shown in the header"
echo "open_dialog: passed"
