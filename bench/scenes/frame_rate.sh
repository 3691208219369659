#!/usr/bin/env bash
# Frames the real application shows per second in every scene under Xvfb, against the rate its
# 16 ms frame timer allows. The application logs each shown frame when TESTBED_FRAME_LOG is set.
# Usage: bench/scenes/frame_rate.sh [SECONDS per scene, default 20]; needs BUILD_DIR.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
seconds="${1:-20}"
settle=1
timer_rate="62.5"
target_share="0.95"

source "$root/tests/lib/window.sh"
export TESTBED_FRAME_LOG="$window_tmp/frames.log"
mapfile -t scenes < <("$BUILD_DIR/tools/testbed-run/testbed-run" --list)

start_display
start_app
for row in "${!scenes[@]}"; do
  [ "$row" -gt 0 ] && send_key bracketright
  sleep $((settle + seconds + 1))
done
send_key Escape
wait_exit >/dev/null

printf "%-24s %10s %10s %8s %s\n" "scene" "frames/s" "timer" "share" "target >= 95%"
for row in "${!scenes[@]}"; do
  awk -v row="$row" -v settle="$settle" -v seconds="$seconds" -v timer="$timer_rate" \
    -v target="$target_share" -v name="${scenes[$row]}" '
    $2 == row { if (first == "") first = $1; if ($1 >= first + settle && $1 < first + settle + seconds) n++ }
    END {
      fps = n / seconds
      printf "%-24s %10.2f %10.1f %7.1f%% %s\n", name, fps, timer, 100 * fps / timer,
        (fps >= target * timer ? "met" : "MISSED")
    }' "$TESTBED_FRAME_LOG"
done
