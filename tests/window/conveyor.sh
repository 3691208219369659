#!/usr/bin/env bash
# The conveyor belts in the real window: q drives the circle left along the floor, w makes it
# jump and d drives the polygon right.
source "$SOURCE_DIR/tests/lib/window.sh"

row="$(scene_row "Conveyor belts")"
[ -n "$row" ] || fail "the conveyor scene is not registered"

# At the start view the floor's top is at y = 633 and the walls' inner faces at x = 202 and 749;
# the circle rests at x = 375..432, the polygon at x = 512..580, the lower belt above y = 375.
CIRCLE_AREA="300x250+203+380"
POLYGON_AREA="230x60+512+570"

# Bounding box "X Y W H" of what is drawn within a region.
drawn_box() {
  convert "$1" -crop "$2" +repage -fuzz 5% -trim -format "%X %Y %w %h" info: | tr -d '+'
}

start_display
start_app
select_scene "$row"
sleep 2
screenshot "$window_tmp/resting.png"
read -r cx0 cy0 _ _ <<<"$(drawn_box "$window_tmp/resting.png" "$CIRCLE_AREA")"
read -r px0 _ _ _ <<<"$(drawn_box "$window_tmp/resting.png" "$POLYGON_AREA")"

hold_key q 1.5
sleep 0.5
screenshot "$window_tmp/driven.png"
read -r cx1 cy1 _ _ <<<"$(drawn_box "$window_tmp/driven.png" "$CIRCLE_AREA")"
[ "$((cx0 - cx1))" -gt 40 ] || fail "q moved the circle from x = $cx0 to x = $cx1"
[ "$((cy1 - cy0))" -le 2 ] && [ "$((cy0 - cy1))" -le 2 ] ||
  fail "the circle left the floor while driven (y = $cy0, then $cy1)"

send_key w
sleep 0.6
screenshot "$window_tmp/jumped.png"
read -r _ cy2 _ _ <<<"$(drawn_box "$window_tmp/jumped.png" "$CIRCLE_AREA")"
[ "$((cy1 - cy2))" -gt 40 ] || fail "w moved the circle's top from y = $cy1 to y = $cy2"

hold_key d 1.5
screenshot "$window_tmp/pushed.png"
read -r px1 _ _ _ <<<"$(drawn_box "$window_tmp/pushed.png" "$POLYGON_AREA")"
[ "$((px1 - px0))" -gt 40 ] || fail "d moved the polygon from x = $px0 to x = $px1"

kill -0 "$app_pid" || fail "the application died"
echo "conveyor: passed"
