#!/usr/bin/env bash
# A world whose step takes far longer than a frame pauses itself after a heavy step (its first
# step does not count) and says so; from then on the panel's Pause and Escape answer at once.
# Each answer is read from the program's own frame log: the frame that shows it took no step, so
# it did not wait for one.
# The time each took is printed: from just before the input is sent to the frame that shows it (its
# time in the log, on the steady clock, moved onto the shell's clock) or to the program's end,
# so that no tool's start-up counts.
source "$SOURCE_DIR/tests/lib/window.sh"
# HEAVY_WORLD_BODIES makes the world heavier, for a step over a second on a fast machine.
heap_bodies="${HEAVY_WORLD_BODIES:-1300}"
heavy_ms=100
export TESTBED_FRAME_LOG="$window_tmp/frames.log"
"$BUILD_DIR/bench/window/pile_generator" --heap "$heap_bodies" "$window_tmp/heap.json" ||
  fail "cannot generate the heavy world"

shell_clock() { echo "${EPOCHREALTIME/,/.}"; }
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", 1000 * (b - a) }'; }
# The shell's clock less the steady clock the frame log uses, in seconds.
clock_offset="$(python3 -c 'import time; print(time.time() - time.monotonic())')"
on_shell_clock() { awk -v t="$1" -v o="$clock_offset" 'BEGIN { printf "%.6f", t + o }'; }
frames() { wc -l <"$TESTBED_FRAME_LOG"; }
# Waits up to a minute for the first frame after line $1 that meets the awk condition $2 (on
# the log's columns: $3 the pause switch after the frame, $4 its step's milliseconds); prints it.
frame_after() {
  for _ in $(seq 6000); do
    line="$(tail -n +"$(($1 + 1))" "$TESTBED_FRAME_LOG" | awk -v h="$heavy_ms" "$2 { print; exit }")"
    [ -n "$line" ] && { echo "$line"; return; }
    sleep 0.01
  done
}
paused_after_heavy_step='$3 == 1 && $4 > h'
step_ms() { echo "$1" | cut -d' ' -f4; }

start_display
start_app "$BUILD_DIR/Testbed" "$window_tmp/heap.json"

paused="$(frame_after 0 '$3 == 1')"
[ -n "$paused" ] || fail "the heavy world never paused itself"
[ -n "$(echo "$paused" | awk -v h="$heavy_ms" "$paused_after_heavy_step")" ] ||
  fail "the world paused after a light step: $paused"
app_output | grep -Eq "^testbed: stepping takes [0-9.]+ (ms|s) a frame; paused: p steps on$" ||
  fail "no note of the pause: $(app_output)"

# Pause resumes: the frame that shows it took no step; the next one steps once and pauses again.
before="$(frames)"
find_control Pause
start="$(shell_clock)"
click_at "$CONTROL_X" "$CONTROL_Y"
resumed="$(frame_after "$before" '$3 == 0')"
[ -n "$resumed" ] || fail "Pause did not resume the world"
pause_ms="$(ms_between "$start" "$(on_shell_clock "$(echo "$resumed" | cut -d' ' -f1)")")"
[ "$(step_ms "$resumed")" = 0.000 ] || fail "Pause waited for a step: $resumed"
[ -n "$(frame_after "$before" "$paused_after_heavy_step")" ] ||
  fail "the resumed world did not step once and pause again"

# p steps on in the same way.
before="$(frames)"
send_key p
[ -n "$(frame_after "$before" "$paused_after_heavy_step")" ] ||
  fail "p did not take one step and pause again"

before="$(frames)"
start="$(shell_clock)"
send_key Escape
while kill -0 "$app_pid" 2>/dev/null; do sleep 0.01; done
escape_ms="$(ms_between "$start" "$(shell_clock)")"
[ "$(wait_exit)" = 0 ] || fail "Escape did not end the application with status 0"
tail -n +"$((before + 1))" "$TESTBED_FRAME_LOG" | awk '$4 != "0.000" { exit 1 }' ||
  fail "Escape waited for a step"

[ -n "${HEAVY_WORLD_LOG:-}" ] && cp "$TESTBED_FRAME_LOG" "$HEAVY_WORLD_LOG"
echo "heavy_world: passed (first heavy step $(step_ms "$paused") ms; Pause answered in" \
  "$pause_ms ms, Escape in $escape_ms ms)"
