#!/usr/bin/env bash
# In every scene: the wheel turned 2,000 notches out, then a drag, a slingshot bomb and m held
# with the left button down; then 2,000 notches in and the same again. The application must
# live through all of it, keep drawing, and quit with status 0.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
start_app

wheel() { xdotool mousemove --window "$WINDOW" 400 300 click --repeat 2000 --delay 0 "$1" 2>/dev/null; }

poke() {
  xdotool mousemove --window "$WINDOW" 400 300 mousedown 1 mousemove --window "$WINDOW" 450 330 \
    mouseup 1 2>/dev/null
  xdotool keydown shift mousemove --window "$WINDOW" 470 120 mousedown 1 2>/dev/null
  xdotool mousemove --window "$WINDOW" 520 160 mouseup 1 keyup shift 2>/dev/null
  xdotool mousemove --window "$WINDOW" 300 200 mousedown 1 keydown --window "$WINDOW" m 2>/dev/null
  for x in 320 340 360; do xdotool mousemove --window "$WINDOW" "$x" 220 2>/dev/null; sleep 0.05; done
  xdotool keyup --window "$WINDOW" m mouseup 1 2>/dev/null
  sleep 0.3
}

scenes="$("$BUILD_DIR/tools/testbed-run/testbed-run" --list | wc -l)"
for row in $(seq 0 $((scenes - 1))); do
  [ "$row" -gt 0 ] && select_scene 1
  wheel 5
  poke
  kill -0 "$app_pid" 2>/dev/null || fail "scene row $row died zoomed out: $(app_output | tail -n 3)"
  wheel 4
  poke
  kill -0 "$app_pid" 2>/dev/null || fail "scene row $row died zoomed in: $(app_output | tail -n 3)"
done

shot="$window_tmp/end.png"
screenshot "$shot"
[ "$(count_colour "$shot" "$TITLE_REGION" "$TEXT_COLOUR")" -gt 20 ] || fail "the scene title is gone"
send_key Escape
status="$(wait_exit)"
[ "$status" = 0 ] || fail "the application ended with status $status"
echo "zoom_extremes: passed"
