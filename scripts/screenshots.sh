#!/usr/bin/env bash
# Makes the application guide's screenshot of every scene under Xvfb into docs/screenshots/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"
out="$root/docs/screenshots"
repeat() { for _ in $(seq "$2"); do printf '%s ' "$1"; done; }

shoot() { "$root/scripts/screenshot.sh" "$@"; }
shoot "Buoyancy" 4 "$out/buoyancy.png" z z $(repeat Left 35)
shoot "Buoyancy - boat" 6 "$out/buoyancy-boat.png" wait:3 hold:a
shoot "One-way walls example" 3 "$out/one-way-walls-example.png" hold:d
shoot "One-way walls" 3 "$out/one-way-walls.png"
shoot "Top-down car race" 2 "$out/topdown-car-race.png" hold:w wait:1.5 hold:a
shoot "Hovercar suspension" 4 "$out/hovercar-suspension.png"
shoot "Sticky projectiles" 2.5 "$out/sticky-projectiles.png" $(repeat z 8) $(repeat Left 20) $(repeat Down 10) \
  q wait:0.7 q wait:0.7 q wait:0.7 q wait:0.7 q
shoot "Trajectories" 1.5 "$out/trajectories.png" drag:282,576,270,540 q
shoot "Conveyor belts" 5 "$out/conveyor-belts.png"
shoot "$root/Testbed/Data/racetrack.json" 2 "$out/scene-file.png"
