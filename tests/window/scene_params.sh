#!/usr/bin/env bash
# A scene's parameters in the real window: in Trajectories, the panel's Scene section, opened,
# doubles the world's gravity with a value typed into its slider; the path the scene predicts from
# the running world's gravity then comes down sooner, its cyan hit point on the floor closer to the
# launcher; Reset puts gravity and the hit point back where they were.
source "$SOURCE_DIR/tests/lib/window.sh"

# Left edge x of the pure cyan pixels in the scene viewport: the hit point.
hit_x() {
  convert "$1" -crop "$SCENE_REGION" +repage -fill black +opaque "rgb(0,255,255)" -trim \
    -format "%X" info: | tr -d '+'
}

start_display
start_app "$BUILD_DIR/Testbed" --scene trajectories
screenshot "$window_tmp/start.png"
x0="$(hit_x "$window_tmp/start.png")"
[ "$(count_colour "$window_tmp/start.png" "$SCENE_REGION" "0,255,255")" -ge 5 ] ||
  fail "no cyan hit point at the start"

click_control Scene
scroll_panel 5
# Ctrl+click makes the slider a text field; the typed value is applied with Return.
find_control gravity
xdotool keydown ctrl mousemove --window "$WINDOW" "$CONTROL_X" "$CONTROL_Y" click 1 keyup ctrl 2>/dev/null
sleep 0.2
hold_key ctrl+a 0.15
xdotool type --window "$WINDOW" --delay 20 "20" 2>/dev/null
hold_key Return 0.15
xdotool mousemove --window "$WINDOW" 500 650 2>/dev/null

# Twice the gravity, half the flight: the hit point comes closer to the launcher on the left.
closer() { [ "$(hit_x "$SHOT")" -lt $((x0 - 20)) ]; }
until_shown closer || fail "gravity 20 left the hit point at x = $(hit_x "$SHOT"), from $x0"
x1="$(hit_x "$SHOT")"

click_control Reset
xdotool mousemove --window "$WINDOW" 500 650 2>/dev/null
back() { [ "$(hit_x "$SHOT")" = "$x0" ]; }
until_shown back || fail "after Reset the hit point is at x = $(hit_x "$SHOT"), not at $x0"
kill -0 "$app_pid" || fail "the application died"
echo "scene_params: the hit point at x = $x0 at gravity 10, $x1 at 20, $x0 after Reset"
echo "scene_params: passed"
