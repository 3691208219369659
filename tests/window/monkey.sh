#!/usr/bin/env bash
# The real application under two minutes of seeded random input sent with xdotool: scene and
# shell keys (never Escape), held keys, clicks, drags, shift-drags, right-drags, wheel turns and
# panel changes (check boxes, spinner buttons, typed numbers, the scene list, Pause, Single Step,
# Restart; never Quit). At the end it must still run, switch scenes on ']', animate, and quit
# with status 0 on Escape. MONKEY_SEED and MONKEY_SECONDS override the seed and the duration.
source "$SOURCE_DIR/tests/lib/window.sh"
SCREEN_SIZE=1152x720x24
seed="${MONKEY_SEED:-20261222}"
duration="${MONKEY_SECONDS:-120}"
RANDOM="$seed"

keys=(a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 Z X R P space
  bracketleft bracketright Left Right Up Down Home)
# Panel controls by their name, and the spinners' buttons by their centre.
check_boxes=(Sleep "Warm Starting" "Time of Impact" Sub-Stepping Shapes Joints AABBs
  "Contact Points" "Contact Normals" "Contact Impulses" "Friction Impulses" "Center of Masses"
  Statistics Profile)
spinner_buttons=("1030 60" "1052 60" "1030 83" "1052 83" "1030 106" "1052 106")
number_fields=("985 60" "985 83" "985 106")
buttons=(Pause "Single Step" Restart)
scene_list="1050 33"

pick() { # array name: prints one element
  local -n list="$1"
  echo "${list[RANDOM % ${#list[@]}]}"
}
scene_point() { echo "$((RANDOM % 940 + 5)) $((RANDOM % 700 + 10))"; }
move_to() { xdotool mousemove --window "$WINDOW" "$1" "$2" 2>/dev/null; }
hold_ms() { sleep "0.$(printf '%03d' $((RANDOM % ${1})))"; }

drag() { # button, optional modifier
  local button="$1" modifier="${2:-}" x y
  read -r x y <<<"$(scene_point)"
  move_to "$x" "$y"
  [ -n "$modifier" ] && xdotool keydown "$modifier" 2>/dev/null
  xdotool mousedown "$button" 2>/dev/null
  for _ in $(seq $((RANDOM % 6 + 2))); do
    x=$((x + RANDOM % 81 - 40)) y=$((y + RANDOM % 81 - 40))
    move_to "$((x < 0 ? 0 : x > 940 ? 940 : x))" "$((y < 0 ? 0 : y > 710 ? 710 : y))"
    sleep 0.03
  done
  xdotool mouseup "$button" 2>/dev/null
  [ -n "$modifier" ] && xdotool keyup "$modifier" 2>/dev/null
}

panel_change() {
  case $((RANDOM % 5)) in
  0) click_control "$(pick check_boxes)" ;;
  1) click_at $(pick spinner_buttons) ;;
  2) # a typed value, committed with Return
    click_at $(pick number_fields)
    xdotool key --window "$WINDOW" ctrl+a $((RANDOM % 300)) Return 2>/dev/null ;;
  3) # open the scene list and pick an item of its drop-down
    click_at $scene_list
    sleep 0.1
    click_at 1050 $((RANDOM % 140 + 50)) ;;
  4) click_control "$(pick buttons)" ;;
  esac
}

monkey_action() {
  case $((RANDOM % 10)) in
  0 | 1) send_key "$(pick keys)" ;;
  2) # a held key, as the cars and the boat are driven
    local key
    key="$(pick keys)"
    xdotool keydown --window "$WINDOW" "$key" 2>/dev/null
    hold_ms 600
    xdotool keyup --window "$WINDOW" "$key" 2>/dev/null ;;
  3) click_at $(scene_point) ;;
  4) drag 1 ;;
  5) drag 1 shift ;;
  6) drag 3 ;;
  7) move_to $(scene_point); xdotool click $((RANDOM % 2 + 4)) 2>/dev/null ;;
  8) panel_change ;;
  9) send_key space ;;
  esac
}

start_display
start_app
actions=0
end=$((SECONDS + duration))
while [ "$SECONDS" -lt "$end" ]; do
  monkey_action
  actions=$((actions + 1))
  kill -0 "$app_pid" 2>/dev/null || { app_output | tail -n 40; fail "the application died after $actions actions"; }
done
echo "monkey: $actions actions in $duration s with seed $seed"

# Nothing held, and a click in the scene takes the keyboard from any panel field.
xdotool keyup shift mouseup 1 mouseup 3 2>/dev/null
click_at 940 700
sleep 0.3

before="$window_tmp/before.png" after="$window_tmp/after.png"
screenshot "$before"
send_key bracketright
sleep 0.5
screenshot "$after"
[ "$(crops_differ "$before" "$TITLE_REGION" "$after" "$TITLE_REGION")" -gt 0 ] ||
  fail "']' no longer switches the scene"

# Some scene must move within half a second, once it runs: the monkey may have left it paused.
animates() {
  screenshot "$before"
  sleep 0.5
  screenshot "$after"
  [ "$(pixels_changed "$before" "$after" "$SCENE_REGION")" -gt 0 ]
}
moving=""
for _ in $(seq 9); do
  if animates; then moving=1; break; fi
  send_key p
  if animates; then moving=1; break; fi
  send_key bracketright
  sleep 0.5
done
[ -n "$moving" ] || fail "no scene animates any more"

send_key Escape
[ "$(wait_exit)" = 0 ] || { app_output | tail -n 40; fail "Escape did not end the application with status 0"; }
echo "monkey: passed"
