#!/usr/bin/env bash
# Sticky projectiles in the real window: the loaded arrow is drawn as the arrow graphic (pure red
# fletching), w switches it to a filled polygon and back, and an arrow fired with q stays in the
# post with its graphic.
source "$SOURCE_DIR/tests/lib/window.sh"

row="$(scene_row "Sticky projectiles")"
[ -n "$row" ] || fail "the sticky projectiles scene is not registered"

# Panned to view centre (-5, 22): 14.4 pixels a metre, x = 0 m at pixel 548, y = 0 m at 677.
LOADED_ARROW_AREA="60x40+60+580" # around (-31.5, 5)
POST_AREA="90x140+480+530"       # around the post at (0, 5)
RED="255,0,0"

start_display
start_app
select_scene "$row"
for _ in $(seq 10); do send_key Left; done
for _ in $(seq 4); do send_key Up; done
sleep 0.5

screenshot "$window_tmp/graphic.png"
[ "$(count_colour "$window_tmp/graphic.png" "$LOADED_ARROW_AREA" "$RED")" -gt 5 ] ||
  fail "no red fletching on the loaded arrow"

send_key w
sleep 0.3
screenshot "$window_tmp/polygon.png"
[ "$(count_colour "$window_tmp/polygon.png" "$LOADED_ARROW_AREA" "$RED")" -lt 2 ] ||
  fail "w left the arrow graphic on"
[ "$(pixels_changed "$window_tmp/graphic.png" "$window_tmp/polygon.png" "$LOADED_ARROW_AREA")" -gt 10 ] ||
  fail "the loaded arrow is not drawn after w"

send_key w
[ "$(count_colour "$window_tmp/polygon.png" "$POST_AREA" "$RED")" -lt 2 ] || fail "red at the post before firing"
send_key q
sleep 1.5
screenshot "$window_tmp/stuck.png"
[ "$(count_colour "$window_tmp/stuck.png" "$POST_AREA" "$RED")" -gt 5 ] ||
  fail "no arrow stuck in the post"

kill -0 "$app_pid" || fail "the application died"
echo "sticky: passed"
