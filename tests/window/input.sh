#!/usr/bin/env bash
# Keys and mouse sent to the real window: scene list wrap-around, the key zoom limit against the
# wheel, right-drag panning, slingshot bombs, and Shift+Ctrl clicks as ordinary clicks.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
start_app
send_key p
sleep 0.3

shot() { screenshot "$window_tmp/$1.png"; echo "$window_tmp/$1.png"; }
changed() { pixels_changed "$1" "$2" "$3"; }

start="$(shot start)"
send_key bracketleft
sleep 0.4
last="$(shot last)"
send_key bracketright
sleep 0.4
first="$(shot first)"
[ "$(changed "$start" "$last" "$SCENE_LIST_REGION")" -gt 0 ] || fail "[ did not change the panel's list" "[ did not change the panel's list"
[ "$(changed "$start" "$first" "$SCENE_LIST_REGION")" = 0 ] || fail "] from the last row did not select the first"

for _ in $(seq 40); do send_key z; done
sleep 0.3
zoom40="$(shot zoom40)"
for _ in $(seq 10); do send_key z; done
sleep 0.3
zoom50="$(shot zoom50)"
[ "$(changed "$zoom40" "$zoom50" "$SCENE_REGION")" = 0 ] || fail "z zoomed out past its limit"
xdotool mousemove --window "$WINDOW" 400 300 click 5 2>/dev/null
sleep 0.3
wheel="$(shot wheel)"
[ "$(changed "$zoom50" "$wheel" "$SCENE_REGION")" -gt 0 ] || fail "the wheel stopped at the key limit"

send_key Home
sleep 0.3
before="$(shot before-pan)"
xdotool mousemove --window "$WINDOW" 400 300 mousedown 3 mousemove --window "$WINDOW" 450 330 \
  mousemove --window "$WINDOW" 500 360 mouseup 3 2>/dev/null
sleep 0.3
after="$(shot after-pan)"
[ "$(changed "$before" "$after" "$SCENE_REGION")" -gt 0 ] || fail "right drag did not pan"
# The drawing's right and top edges move with the cursor, by (100, 60) pixels.
read -r bx by bw bh <<<"$(content_box "$before")"
read -r ax ay aw ah <<<"$(content_box "$after")"
dx=$(((ax + aw) - (bx + bw)))
dy=$((ay - by))
[ "$dx" -le 102 ] && [ "$dx" -ge 98 ] && [ "$dy" -ge 58 ] && [ "$dy" -le 62 ] ||
  fail "the picture moved by ($dx, $dy), not with the cursor"
send_key Home
sleep 0.3

blue="0,0,255"
xdotool keydown shift mousemove --window "$WINDOW" 470 120 mousedown 1 2>/dev/null
xdotool mousemove --window "$WINDOW" 520 160 2>/dev/null
sleep 0.3
spawning="$(shot spawning)"
xdotool mouseup 1 keyup shift 2>/dev/null
sleep 0.3
fired="$(shot fired)"
[ "$(count_colour "$spawning" "$SCENE_REGION" "$blue")" -gt 0 ] || fail "no pending bomb while shift-dragging"
[ "$(count_colour "$fired" "$SCENE_REGION" "$blue")" = 0 ] || fail "the pending bomb stayed after release"
[ "$(changed "$spawning" "$fired" "60x60+440+90")" -gt 20 ] || fail "no bomb at the start point"

xdotool keydown shift keydown ctrl mousemove --window "$WINDOW" 300 100 mousedown 1 2>/dev/null
sleep 0.3
ctrl="$(shot ctrl)"
xdotool mouseup 1 keyup ctrl keyup shift 2>/dev/null
[ "$(count_colour "$ctrl" "$SCENE_REGION" "$blue")" = 0 ] || fail "Shift+Ctrl click started a bomb"

kill -0 "$app_pid" || fail "the application died"
echo "input: passed"
