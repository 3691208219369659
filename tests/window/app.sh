#!/usr/bin/env bash
# The real application under Xvfb: one titled window, the panel on the right, the running scene
# on the left with its title, a real click on "Statistics", and Quit and Escape ending it with 0.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
start_app

[ "$(xdotool search --name '.*' getwindowname %@ 2>/dev/null | grep -c '^Box2D Version 2.4.0$')" = 1 ] ||
  fail "expected exactly one window titled 'Box2D Version 2.4.0'"
geometry="$(xdotool getwindowgeometry "$WINDOW" | grep Geometry | awk '{print $2}')"
[ "$geometry" = "1152x720" ] || fail "window is $geometry, expected 1152x720"

shot="$window_tmp/start.png"
screenshot "$shot"
[ "$(region_mean "$shot" "$PANEL_REGION" red)" -gt 5 ] || fail "no panel on the right"
[ "$(count_colour "$shot" "$TITLE_REGION" "$TEXT_COLOUR")" -gt 20 ] || fail "no scene title at the top left"
[ "$(count_colour "$shot" "300x30+0+20" "$TEXT_COLOUR")" -lt 20 ] || fail "text lines shown before Statistics is ticked"

click_control Statistics
sleep 0.5
shot="$window_tmp/statistics.png"
screenshot "$shot"
[ "$(count_colour "$shot" "300x30+0+20" "$TEXT_COLOUR")" -gt 100 ] || fail "statistics lines did not appear"

click_control Quit
[ "$(wait_exit)" = 0 ] || fail "Quit did not end the application with status 0"

start_app
send_key Escape
[ "$(wait_exit)" = 0 ] || fail "Escape did not end the application with status 0"
echo "app: passed"
