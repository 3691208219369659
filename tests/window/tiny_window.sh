#!/usr/bin/env bash
# The frame timer keeps stepping whatever the window's size: at one pixel wide or tall the frames
# go on, and at full size again the scene is drawn as before.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
export TESTBED_FRAME_LOG="$window_tmp/frames.log"
start_app

# Waits until the application has shown 30 more frames; fails after 20 s.
frames_go_on() {
  local start
  start="$(wc -l <"$TESTBED_FRAME_LOG")"
  for _ in $(seq 200); do
    [ "$(wc -l <"$TESTBED_FRAME_LOG")" -ge $((start + 30)) ] && return 0
    sleep 0.1
  done
  return 1
}

for size in "1 1" "1 100" "100 1" "1152 1"; do
  xdotool windowsize "$WINDOW" $size 2>/dev/null
  geometry="$(xdotool getwindowgeometry "$WINDOW" | awk '/Geometry/ {print $2}')"
  [ "$geometry" = "${size/ /x}" ] || fail "the window is $geometry, not ${size/ /x}"
  frames_go_on || fail "no frames at ${size/ /x}"
done
xdotool windowsize "$WINDOW" 1152 720 2>/dev/null
frames_go_on || fail "no frames at full size again"
screenshot "$window_tmp/full.png"
[ "$(count_colour "$window_tmp/full.png" "$TITLE_REGION" "$TEXT_COLOUR")" -gt 20 ] || fail "no title at full size"
kill -0 "$app_pid" || fail "the application died"
echo "tiny_window: passed"
