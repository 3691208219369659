#!/usr/bin/env bash
# Takes a screenshot of the application showing the scene of registry row ROW, or started with
# the scene file ROW when it is not a number, after SECONDS.
# Usage: scripts/screenshot.sh ROW|FILE SECONDS OUT.png [INPUT...]
# Each INPUT is an xdotool key name to press, hold:KEY to keep a key down, wait:SECONDS, or
# drag:X1,Y1,X2,Y2 for a left-button drag between two window pixels.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
SCREEN_SIZE=1152x720x24
row="$1" seconds="$2" out="$3"
shift 3
source "$root/tests/lib/window.sh"
start_display
if [[ "$row" =~ ^[0-9]+$ ]]; then
  start_app
  select_scene "$row"
else
  start_app "$(dirname "$(realpath "$row")")" "$(basename "$row")"
fi
for input in "$@"; do
  case "$input" in
    hold:*) xdotool keydown --window "$WINDOW" "${input#hold:}" 2>/dev/null ;;
    wait:*) sleep "${input#wait:}" ;;
    drag:*)
      IFS=, read -r x1 y1 x2 y2 <<<"${input#drag:}"
      xdotool mousemove --window "$WINDOW" "$x1" "$y1" mousedown 1 2>/dev/null
      sleep 0.3
      xdotool mousemove --window "$WINDOW" "$x2" "$y2" 2>/dev/null
      sleep 0.5
      xdotool mouseup 1 2>/dev/null
      ;;
    *) send_key "$input" ;;
  esac
done
sleep "$seconds"
screenshot "$out"
echo "wrote $out"
