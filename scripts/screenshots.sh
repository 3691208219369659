#!/usr/bin/env bash
# Makes the application guide's screenshot of every scene under Xvfb into docs/screenshots/, with
# the inputs each scene's "screenshot" in Testbed/Tests/scenes.json gives it, and the picture of
# an opened scene file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
out="$root/docs/screenshots"

shoot() { "$root/scripts/screenshot.sh" "$@"; }
shots="$(python3 "$root/tests/web/scene_list.py" screenshots)"
while IFS=$'\t' read -r -a shot; do
  shoot "${shot[0]}" "${shot[2]}" "$out/${shot[1]}" "${shot[@]:3}"
done <<<"$shots"
shoot "$root/Testbed/Data/racetrack.json" 2 "$out/scene-file.png"
