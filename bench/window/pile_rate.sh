#!/usr/bin/env bash
# Frames per second of big levels in the real window under Xvfb, next to the default scene's
# rate measured in the same run: generated piles of 1,000, 10,000 and 20,000 bodies resting and
# asleep, and of 1,000 and 10,000 bodies that keep moving, each opened with `testbed FILE` so that
# the camera frames the whole file. Frames are counted from 3 to 11 s after the first frame;
# every world runs once per round and each round measures the default scene again, so that a
# machine shared with other work compares like with like. Prints the median of the rounds, with
# the step's and the rest of the frame's milliseconds and the share of frames whose scene was the
# last frame's pixels copied back. Where the web page is built, the resting piles are then opened
# on the page in headless Chromium with the moving ones, once each.
# Usage: bench/window/pile_rate.sh [ROUNDS, default 3]; needs BUILD_DIR.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
rounds="${1:-3}"
from=3
to=11
sizes=(1000 10000 20000)
worlds=("${sizes[@]}" moving-1000 moving-10000)
site="${WEB_BUILD_DIR:-$root/build-web}/site"

source "$root/tests/lib/window.sh"
export TESTBED_FRAME_LOG="$window_tmp/frames.log"
for world in "${worlds[@]}"; do
  kind=()
  [ "${world#moving-}" != "$world" ] && kind=(--moving)
  "$BUILD_DIR/bench/window/pile_generator" "${kind[@]}" "${world#moving-}" \
    "$window_tmp/pile-$world.json" || fail "cannot generate the pile $world"
done

# One world's frames per second, step and rest-of-frame milliseconds, the percentage of frames
# drawn from kept pixels and the number of paused frames, over the counted span. A world whose
# step once takes over 100 ms on a loaded machine pauses itself, and then measures no stepping.
measure() {
  rm -f "$TESTBED_FRAME_LOG"
  start_app "$BUILD_DIR/Testbed" "$@"
  sleep $((to + 1))
  send_key Escape
  [ "$(wait_exit)" = 0 ] || fail "the application did not quit: $(app_output)"
  awk -v from="$from" -v to="$to" '
    NR == 1 { first = $1 }
    $1 >= first + from && $1 < first + to {
      n++; step += $4; rest += $5 - $4; reused += $6; paused += $3
    }
    END {
      printf "%.2f %.2f %.2f %.0f %d\n", n / (to - from), step / n, rest / n, 100 * reused / n, paused
    }
  ' "$TESTBED_FRAME_LOG"
}

start_display
results="$window_tmp/results"
for round in $(seq "$rounds"); do
  echo "default $round $(measure)" >>"$results"
  for world in "${worlds[@]}"; do
    echo "$world $round $(measure "$window_tmp/pile-$world.json")" >>"$results"
  done
done

# Median over the rounds in which the world never paused of its rate, its share of the same
# round's default rate, its step and rest-of-frame times and its frames from kept pixels.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
column_of() { awk -v w="$1" -v c="$2" '$1 == w && $7 == 0 { print $c }' "$results" | median; }
share_of() {
  awk -v w="$1" '$1 == "default" { d[$2] = $3 } $1 == w && $7 == 0 { print 100 * $3 / d[$2] }' \
    "$results" | median
}
stepping_rounds() { awk -v w="$1" '$1 == w && $7 == 0' "$results" | wc -l; }

with_commas() { echo "$1" | sed ':a; s/\B[0-9]\{3\}\>/,&/; ta'; }
world_name() {
  case "$1" in
  default) echo "Buoyancy (default scene)" ;;
  moving-*) echo "pile of $(with_commas "${1#moving-}") bodies, moving" ;;
  *) echo "pile of $(with_commas "$1") bodies, resting" ;;
  esac
}

echo "| World | Frames per second | Share of the default scene's rate | Step (ms) | Rest of the frame (ms) | Frames from kept pixels |"
echo "|---|---|---|---|---|---|"
for world in default "${worlds[@]}"; do
  if [ "$(stepping_rounds "$world")" = 0 ]; then
    echo "| $(world_name "$world") | paused itself in every round | | | | |"
    continue
  fi
  printf "| %s | %.1f | %.0f %% | %.2f | %.2f | %.0f %% |\n" "$(world_name "$world")" \
    "$(column_of "$world" 3)" "$(share_of "$world")" "$(column_of "$world" 4)" \
    "$(column_of "$world" 5)" "$(column_of "$world" 6)"
done
echo "($rounds rounds; every round: $(awk '{ printf "%s %s%s; ", $1, $3, $7 ? " paused" : "" }' \
  "$results" | sed 's/; $//'))"

[ -f "$site/testbed.wasm" ] || exit 0
echo
echo "The web page (headless Chromium), one round:"
echo
echo "| World | Frames per second | Share of the default scene's rate | Steps per second | Scene ms a frame |"
echo "|---|---|---|---|---|"
files=()
for world in "${sizes[@]}" moving-1000 moving-10000; do files+=("$world=$window_tmp/pile-$world.json"); done
/usr/bin/python3 "$root/bench/web/pile_rate.py" "$site" "${files[@]}" |
  awk '$1 == "default" { d = $2 } { print $1, $2, 100 * $2 / d, $3, $4 }' |
  while read -r world fps share steps busy; do
    printf "| %s | %.1f | %.0f %% | %.1f | %.2f |\n" "$(world_name "$world")" "$fps" "$share" \
      "$steps" "$busy"
  done
