#!/usr/bin/env bash
# The application's start options in the real window: --scene by the web page's spelling starts
# on that scene, --paused holds it still until p, and the panel's Keys section lists the common
# keys and the running scene's own.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
export TESTBED_FRAME_LOG="$window_tmp/frames.log"

row="$(scene_row "Conveyor belts")"
[ -n "$row" ] || fail "Conveyor belts is not registered"
KEYS_TEXT="190x300+955+420"

start_app "$BUILD_DIR/Testbed" --scene conveyor-belts --paused
for _ in $(seq 100); do [ -s "$TESTBED_FRAME_LOG" ] && break; sleep 0.1; done
[ "$(tail -n1 "$TESTBED_FRAME_LOG" | cut -d' ' -f2)" = "$row" ] ||
  fail "the first frames are not of Conveyor belts: $(tail -n1 "$TESTBED_FRAME_LOG")"

# Paused: the belts' boxes stay where they are until p.
screenshot "$window_tmp/paused-1.png"
sleep 0.5
screenshot "$window_tmp/paused-2.png"
[ "$(pixels_changed "$window_tmp/paused-1.png" "$window_tmp/paused-2.png" "$SCENE_REGION")" = 0 ] ||
  fail "the scene moved while paused"
send_key p
moved() { [ "$(pixels_changed "$window_tmp/paused-2.png" "$SHOT" "$SCENE_REGION")" -gt 100 ]; }
until_shown moved || fail "p did not resume the scene"

# The Keys section, at the end of the panel.
white_lines() { count_colour "$1" "$KEYS_TEXT" "255,255,255"; }
scroll_panel 5
screenshot "$window_tmp/closed.png"
click_control Keys
scroll_panel 5
screenshot "$window_tmp/keys.png"
[ "$(white_lines "$window_tmp/keys.png")" -gt $(($(white_lines "$window_tmp/closed.png") + 1000)) ] ||
  fail "the Keys section shows no lines"
echo "start_options: passed"
