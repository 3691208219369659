#!/usr/bin/env bash
# Typing into the panel's number fields after arrow keys, Home and F1, with instant taps (press
# and release inside one frame) and with held keys: each field must end up showing exactly the
# typed value, drawn as the same value reached with the field's + button, and Return must end
# the edit so that the shell's keys work again.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
export TESTBED_FRAME_LOG="$window_tmp/frames.log"

# Each field, the presses of its + button that reach the value, and the value typed.
SPINNERS=(
  "$VEL_ITERS_FIELD 5 13"
  "$POS_ITERS_FIELD 7 10"
  "$HERTZ_FIELD 5 65"
)
AWAY="500 400"

tap() { xdotool key --window "$WINDOW" --delay 0 "$@" 2>/dev/null; }
hold() {
  for key in "$@"; do
    xdotool keydown --window "$WINDOW" "$key" 2>/dev/null
    sleep 0.15
    xdotool keyup --window "$WINDOW" "$key" 2>/dev/null
    sleep 0.05
  done
}
hold_chord() {
  xdotool keydown --window "$WINDOW" "$1" keydown --window "$WINDOW" "$2" 2>/dev/null
  sleep 0.15
  xdotool keyup --window "$WINDOW" "$2" keyup --window "$WINDOW" "$1" 2>/dev/null
}
move_away() { xdotool mousemove --window "$WINDOW" $AWAY 2>/dev/null; sleep 0.4; }
last_row() { tail -n1 "$TESTBED_FRAME_LOG" | cut -d' ' -f2; }

# The reference pictures: each value reached with the + button only.
start_app
for spinner in "${SPINNERS[@]}"; do
  read -r region px py presses value <<<"$spinner"
  for _ in $(seq "$presses"); do click_at "$px" "$py"; sleep 0.1; done
done
move_away
screenshot "$window_tmp/reference.png"
send_key Escape
[ "$(wait_exit)" = 0 ] || fail "the reference run did not quit"

type_value() {
  local mode="$1" value="$2"
  if [ "$mode" = instant ]; then
    tap Left Right Up Down Home F1
    sleep 0.2
    click_at "$3" "$4"
    sleep 0.2
    tap ctrl+a
    sleep 0.1
    tap $(echo "$value" | grep -o .) Return
  else
    hold Left Right Up Down Home F1
    click_at "$3" "$4"
    sleep 0.2
    hold_chord ctrl a
    hold $(echo "$value" | grep -o .) Return
  fi
  sleep 0.3
}

for mode in instant held; do
  start_app
  for spinner in "${SPINNERS[@]}"; do
    read -r region px py presses value <<<"$spinner"
    field_x="${region#*+}"; field_x="$((${field_x%+*} + 20))"
    field_y="$((py))"
    type_value "$mode" "$value" "$field_x" "$field_y"
  done
  move_away
  screenshot "$window_tmp/$mode.png"
  for spinner in "${SPINNERS[@]}"; do
    read -r region px py presses value <<<"$spinner"
    [ "$(pixels_changed "$window_tmp/reference.png" "$window_tmp/$mode.png" "$region")" = 0 ] || {
      cp "$window_tmp/$mode.png" "/tmp/panel_typing-$mode.png" 2>/dev/null
      fail "$mode taps: the field at $region does not show $value"
    }
  done
  # Return ended the last edit: the shell's keys work again.
  tap bracketright
  sleep 0.4
  [ "$(last_row)" = 1 ] || fail "$mode taps: ] did not reach the shell after the edit"
  send_key Escape
  [ "$(wait_exit)" = 0 ] || fail "$mode taps: Escape did not quit"
done
echo "panel_typing: passed"
