#!/usr/bin/env bash
# Takes a screenshot of the application showing the scene of that name (as `testbed-run --list`
# prints it), or started with the scene file FILE, after SECONDS.
# Usage: scripts/screenshot.sh SCENE|FILE SECONDS OUT.png [INPUT...]
# Each INPUT is an xdotool key name to press, hold:KEY to keep a key down, wait:SECONDS, or
# drag:X1,Y1,X2,Y2 for a left-button drag between two window pixels.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
SCREEN_SIZE=1152x720x24
scene="$1" seconds="$2" out="$3"
shift 3
source "$root/tests/lib/window.sh"
start_display
if [ -f "$scene" ]; then
  start_app "$(dirname "$(realpath "$scene")")" "$(basename "$scene")"
else
  [ -n "$(scene_row "$scene")" ] || fail "no scene named '$scene' and no such file"
  start_app "$BUILD_DIR/Testbed" --scene "$scene"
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
