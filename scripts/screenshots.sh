#!/usr/bin/env bash
# Makes the README's screenshot of every scene under Xvfb into docs/screenshots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
out="$root/docs/screenshots"
repeat() { for _ in $(seq "$2"); do printf '%s ' "$1"; done; }

shoot() { "$root/scripts/screenshot.sh" "$@"; }
shoot 0 4 "$out/buoyancy.png" z z $(repeat Left 35)
shoot 1 6 "$out/buoyancy-boat.png" wait:3 hold:a
shoot 2 3 "$out/one-way-walls-example.png" hold:d
shoot 3 3 "$out/one-way-walls.png"
shoot 4 2 "$out/topdown-car-race.png" hold:w wait:1.5 hold:a
shoot 5 4 "$out/hovercar-suspension.png"
shoot 6 2.5 "$out/sticky-projectiles.png" $(repeat z 8) $(repeat Left 20) $(repeat Down 10) \
  q wait:0.7 q wait:0.7 q wait:0.7 q wait:0.7 q
shoot 7 1.5 "$out/trajectories.png" drag:282,576,270,540 q
shoot 8 5 "$out/conveyor-belts.png"
shoot "$root/Testbed/Data/racetrack.json" 2 "$out/scene-file.png"
