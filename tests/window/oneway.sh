#!/usr/bin/env bash
# The one-way walls platform game in the real window: d walks the player right through the open
# side of an upright wall until the solid side of the next one stops it, and w jumps it up through
# the wall above, onto which it lands.
source "$SOURCE_DIR/tests/lib/window.sh"

row="$(scene_row "One-way walls example")"
[ -n "$row" ] || fail "the one-way walls example is not registered"

# At the start view one unit is 14.4 pixels, the floor's top is at y = 647 and x = -19 at 202:
# the player starts at x = 216..231, the upright wall it walks through spans x = 252..267, the one
# that stops it has its solid face at x = 331, and the wall above has its top face 5.5 units up.
PLAYER_AREA="190x120+203+520"
PLAYER_COLOUR="230,178,178"
STOP_FACE=331
UPPER_RISE=79

# Left, right and bottom pixel of the player's outline.
player_box() {
  convert "$1" -crop "$PLAYER_AREA" +repage -fill black +opaque "rgb($PLAYER_COLOUR)" -trim \
    -format "%X %[fx:page.x+w] %[fx:page.y+h]" info: | tr -d '+'
}

start_display
start_app
select_scene "$row"
sleep 1
screenshot "$window_tmp/start.png"
read -r left0 _ bottom0 <<<"$(player_box "$window_tmp/start.png")"

hold_key d 2
screenshot "$window_tmp/walked.png"
read -r left1 right1 bottom1 <<<"$(player_box "$window_tmp/walked.png")"
[ "$((left1 - left0))" -gt 60 ] || fail "d moved the player from x = $left0 to x = $left1"
[ "$((203 + right1))" -le "$((STOP_FACE + 2))" ] || fail "the player walked into the solid side (right edge at $((203 + right1)))"
[ "$bottom1" = "$bottom0" ] || fail "the player left the floor while walking ($bottom0, then $bottom1)"

# A key is read once per frame, so the press lasts a few frames as a finger's would.
hold_key w 0.1
sleep 2.5
screenshot "$window_tmp/landed.png"
read -r _ _ bottom2 <<<"$(player_box "$window_tmp/landed.png")"
rise="$((bottom1 - bottom2))"
[ "$rise" -ge "$((UPPER_RISE - 4))" ] && [ "$rise" -le "$((UPPER_RISE + 4))" ] ||
  fail "after the jump the player stands $rise pixels higher, not $UPPER_RISE on the wall above"

kill -0 "$app_pid" || fail "the application died"
echo "oneway: passed"
