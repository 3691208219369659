#!/usr/bin/env bash
# Trajectories in the real window: the dashed yellow path, the half-white peak line at the launch
# height and the cyan hit point on the floor, which moves further right as a speeds the launch up.
source "$SOURCE_DIR/tests/lib/window.sh"

row="$(scene_row "Trajectories")"
[ -n "$row" ] || fail "the trajectories scene is not registered"

# At the start view 14.4 pixels a metre, y = 5 m at pixel 576; the room spans x = 188..764.
# The hit point sits on the floor, whose translucent fill covers its lower half.
PEAK_ROW="560x3+190+575"

# Left edge x of the pure cyan pixels in the scene viewport: the hit point.
hit_x() {
  convert "$1" -crop "$SCENE_REGION" +repage -fill black +opaque "rgb(0,255,255)" -trim \
    -format "%X" info: | tr -d '+'
}

start_display
start_app
select_scene "$row"
sleep 0.5
screenshot "$window_tmp/start.png"
[ "$(count_colour "$window_tmp/start.png" "$SCENE_REGION" "255,255,0")" -gt 40 ] ||
  fail "no yellow path"
# White at alpha 0.5 over the black background.
[ "$(count_colour "$window_tmp/start.png" "$PEAK_ROW" "128,128,128")" -gt 400 ] ||
  fail "no translucent white peak line at the launch height"
[ "$(count_colour "$window_tmp/start.png" "$SCENE_REGION" "0,255,255")" -ge 5 ] ||
  fail "no cyan hit point: $(count_colour "$window_tmp/start.png" "$SCENE_REGION" "0,255,255") pixels"
x0="$(hit_x "$window_tmp/start.png")"

for _ in $(seq 15); do send_key a; done
sleep 0.3
screenshot "$window_tmp/faster.png"
x1="$(hit_x "$window_tmp/faster.png")"
[ "$((x1 - x0))" -gt 40 ] || fail "a moved the hit point from x = $x0 to x = $x1"

kill -0 "$app_pid" || fail "the application died"
echo "trajectories: passed"
