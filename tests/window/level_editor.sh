#!/usr/bin/env bash
# The level editor in the real window: F2 makes the running scene a level, New starts an empty
# one from the panel, the digit keys pick tools, drags in the scene make a box and a circle,
# Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo, a click selects and Delete removes, Play runs the
# level and Stop brings it back as it was; Save as writes what was built; New over unsaved edits
# asks first; a joint's value typed into the inspector undoes and redoes.
source "$SOURCE_DIR/tests/lib/window.sh"

files="$window_tmp/files"
mkdir "$files"

drag() {
  xdotool mousemove --window "$WINDOW" "$1" "$2" mousedown 1 2>/dev/null
  sleep 0.1
  xdotool mousemove --window "$WINDOW" "$(((${1} + ${3}) / 2))" "$(((${2} + ${4}) / 2))" 2>/dev/null
  sleep 0.1
  xdotool mousemove --window "$WINDOW" "$3" "$4" mouseup 1 2>/dev/null
  sleep 0.2
}

# save NAME: Save as files/NAME.json, then prints its bodies' shapes, sorted.
save() {
  type_into Path "$files/$1.json"
  click_control "Save as"
  for _ in $(seq 50); do [ -s "$files/$1.json" ] && break; sleep 0.1; done
  [ -s "$files/$1.json" ] || fail "Save as wrote no $1.json: $(app_output)"
  sed 's|//.*||' "$files/$1.json" | python3 -c '
import json, sys
bodies = json.load(sys.stdin).get("body", [])
print(" ".join(sorted(next(k for k in ("circle", "polygon") if k in b["fixture"][0]) for b in bodies)))'
}

start_display
start_app
# F2 stops the scene and brings the editor's section into view with its tools, which the panel
# draws only while a level is edited.
send_key F2
find_control "Tool/box"
sleep 0.5 # the panel scrolls to the section in the frames after it opens
click_control New
sleep 0.3
screenshot "$window_tmp/empty.png"

send_key 2
drag 400 300 500 360
send_key 3
drag 650 300 690 300
screenshot "$window_tmp/built.png"
[ "$(pixels_changed "$window_tmp/empty.png" "$window_tmp/built.png" "$SCENE_REGION")" -gt 500 ] ||
  fail "the box and the circle drawn with the mouse do not show"
[ "$(save built)" = "circle polygon" ] || fail "the built level holds $(save built2)"

send_key ctrl+z
[ "$(save undone)" = "polygon" ] || fail "Ctrl+Z did not take the circle away"
send_key ctrl+shift+z
[ "$(save redone)" = "circle polygon" ] || fail "Ctrl+Shift+Z did not bring the circle back"
send_key ctrl+z
send_key ctrl+y
cmp -s "$files/built.json" "$files/redone.json" ||
  fail "undo and redo did not give the level back byte for byte"
[ "$(save again)" = "circle polygon" ] || fail "Ctrl+Y did not redo"

# Select the box with a click and delete it.
send_key 1
click_at 450 330
sleep 0.2
send_key Delete
[ "$(save deleted)" = "circle" ] || fail "Delete did not remove the selected box"

# Play lets the circle fall; Stop brings back the level exactly as Play found it.
click_control Play
sleep 1
screenshot "$window_tmp/playing.png"
click_control Stop
sleep 0.3
save stopped >/dev/null
cmp -s "$files/deleted.json" "$files/stopped.json" || fail "Stop did not bring back the level"
screenshot "$window_tmp/stopped.png"
[ "$(pixels_changed "$window_tmp/playing.png" "$window_tmp/stopped.png" "$SCENE_REGION")" -gt 100 ] ||
  fail "the circle did not move while playing"
# New over unsaved edits asks first and keeps the level; Drop edits goes on.
send_key 2
drag 400 300 500 360
click_control New
find_control "Drop edits"
[ "$(save asked)" = "circle polygon" ] || fail "New dropped the unsaved edits without asking"
click_control "Drop edits"
sleep 0.3
[ "$(save dropped)" = "" ] || fail "Drop edits did not start a new level"

# A hinge the joint tool makes between two boxes is selected; its motor speed typed into the
# inspector is one step of the history, undone and redone byte for byte.
send_key 2
drag 400 300 500 360
drag 550 300 650 360
click_control "Tool/joint"
drag 450 330 600 330
save jointed >/dev/null
click_control Selection
scroll_panel 5
type_into "Joint/Motor speed" 1.5
send_key Return
sleep 0.2
scroll_panel 4
save tuned >/dev/null
grep -Eq '"motorSpeed" *: *(1.5|"3FC00000")' "$files/tuned.json" ||
  fail "the motor speed typed into the inspector was not saved"
send_key ctrl+z
save untuned >/dev/null
cmp -s "$files/jointed.json" "$files/untuned.json" || fail "Ctrl+Z did not undo the motor speed"
send_key ctrl+shift+z
save retuned >/dev/null
cmp -s "$files/tuned.json" "$files/retuned.json" || fail "Ctrl+Shift+Z did not redo the motor speed"
echo "level editor: passed"
