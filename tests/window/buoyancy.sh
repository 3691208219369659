#!/usr/bin/env bash
# The buoyancy scenes in the real window: the application starts on "Buoyancy" with the
# submerged parts outlined in cyan; "Buoyancy - boat" prints its help line, and holding a throws
# spray boxes out behind the boat.
source "$SOURCE_DIR/tests/lib/window.sh"

[ "$(scene_row "Buoyancy")" = 0 ] || fail "\"Buoyancy\" is not the first registry row"
boat_row="$(scene_row "Buoyancy - boat")"
[ -n "$boat_row" ] || fail "the boat scene is not registered"

# Width in pixels of the scene title: 8 pixels per character of the bitmap font.
title_width() {
  convert "$1" -crop "$TITLE_REGION" +repage -fill black +opaque "rgb($TEXT_COLOUR)" -trim \
    -format "%w" info:
}
# Pixels that are neither black nor the sea's fill, in the strip just below the sea surface and
# behind the boat, where the spray lands.
SPRAY_REGION="300x60+40+372"
spray_pixels() {
  convert "$1" -crop "$SPRAY_REGION" +repage -fuzz 4% -fill black +opaque "rgb(32,58,32)" \
    -fill white -opaque "rgb(32,58,32)" -format "%[fx:int(w*h-mean*w*h+0.5)]" info:
}

start_display
start_app
sleep 2
screenshot "$window_tmp/start.png"
width="$(title_width "$window_tmp/start.png")"
[ "$width" -ge 60 ] && [ "$width" -le 66 ] || fail "start title is $width px wide, not \"Buoyancy\""
[ "$(count_colour "$window_tmp/start.png" "$SCENE_REGION" "0,255,255")" -gt 100 ] ||
  fail "no cyan outline of a submerged part at the start"

select_scene "$boat_row"
sleep 3
screenshot "$window_tmp/boat.png"
width="$(title_width "$window_tmp/boat.png")"
[ "$width" -ge 116 ] && [ "$width" -le 122 ] || fail "title is $width px wide, not \"Buoyancy - boat\""
[ "$(count_colour "$window_tmp/boat.png" "300x15+0+20" "$TEXT_COLOUR")" -gt 100 ] ||
  fail "no help line below the title"
[ "$(pixels_changed "$window_tmp/start.png" "$window_tmp/boat.png" "$SCENE_LIST_REGION")" -gt 0 ] ||
  fail "the panel's list did not follow the scene change"
[ "$(spray_pixels "$window_tmp/boat.png")" -lt 50 ] || fail "spray behind the boat before driving"

xdotool keydown --window "$WINDOW" a 2>/dev/null
sleep 2
screenshot "$window_tmp/driving.png"
xdotool keyup --window "$WINDOW" a 2>/dev/null
[ "$(spray_pixels "$window_tmp/driving.png")" -gt 300 ] || fail "holding a threw no spray"

for _ in $(seq "$boat_row"); do send_key bracketleft; sleep 0.05; done
sleep 0.5
screenshot "$window_tmp/back.png"
[ "$(pixels_changed "$window_tmp/start.png" "$window_tmp/back.png" "$SCENE_LIST_REGION")" = 0 ] ||
  fail "the panel's list does not show \"Buoyancy\" again"
echo "buoyancy: passed"
