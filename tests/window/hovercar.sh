#!/usr/bin/env bash
# The hovercar in the real window: the white ray under the car follows it when d pushes it
# right and when w lifts it.
source "$SOURCE_DIR/tests/lib/window.sh"

row="$(scene_row "Hovercar suspension")"
[ -n "$row" ] || fail "the hovercar scene is not registered"

# Bounding box "X Y W H" of the pure white pixels in the scene viewport: the ray.
ray_box() {
  convert "$1" -crop "$SCENE_REGION" +repage -fill black +opaque "rgb(255,255,255)" -trim \
    -format "%X %Y %w %h" info: | tr -d '+'
}

# Whether a screenshot (by default until_shown's) shows the ray: enough pure white in the scene.
ray_shown() { [ "$(count_colour "${1:-$SHOT}" "$SCENE_REGION" "255,255,255")" -gt 30 ]; }

start_display
start_app
select_scene "$row"
# A loaded machine may take a while to draw the new scene; the car settles meanwhile.
until_shown ray_shown || fail "no white ray under the car"
sleep 2
screenshot "$window_tmp/hovering.png"
ray_shown "$window_tmp/hovering.png" || fail "the white ray under the car went away"
read -r x0 y0 _ h0 <<<"$(ray_box "$window_tmp/hovering.png")"
[ "$h0" -gt 30 ] || fail "the ray is $h0 pixels tall, not a line reaching down"

hold_key d 1.5
screenshot "$window_tmp/pushed.png"
read -r x1 y1 _ _ <<<"$(ray_box "$window_tmp/pushed.png")"
[ "$((x1 - x0))" -gt 40 ] || fail "d moved the ray from x = $x0 to x = $x1"

hold_key w 2
screenshot "$window_tmp/lifted.png"
read -r _ y2 _ _ <<<"$(ray_box "$window_tmp/lifted.png")"
[ "$((y1 - y2))" -gt 40 ] || fail "w moved the ray's top from y = $y1 to y = $y2"

kill -0 "$app_pid" || fail "the application died"
echo "hovercar: passed"
