#!/usr/bin/env bash
# Takes a screenshot of the application showing the scene of registry row ROW after SECONDS.
# Usage: scripts/screenshot.sh ROW SECONDS OUT.png [xdotool key names to press first...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
SCREEN_SIZE=1152x720x24
row="$1" seconds="$2" out="$3"
shift 3
source "$root/tests/lib/window.sh"
start_display
start_app
select_scene "$row"
for key in "$@"; do send_key "$key"; done
sleep "$seconds"
screenshot "$out"
echo "wrote $out"
