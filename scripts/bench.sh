#!/usr/bin/env bash
# Installs, builds and runs every benchmark: the headless cost of a frame of every scene against
# its physics step (plain and under stress loads), then the frames per second the real window
# shows in every scene under Xvfb. FRAME_RATE_SECONDS sets the time per scene (default 20).
# Then the web build's size and frame rate in headless Chromium (WEB_FRAME_RATE_SECONDS, 10), and
# last big levels in the real window and on the web page (PILE_ROUNDS rounds, default 3).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$root/build}"

"$root/scripts/build.sh"

echo "== Headless frame against the physics step inside it (1000 frames after 300 warm-up)"
# The race's track notes from the scene-file library are not part of the table.
(cd "$BUILD_DIR/Testbed" && ./scene_bench "$@") | grep -v '^Note: \|^Recreated behaviour'

echo
echo "== A watched 10,000-body scene file: the frame against the watcher's check"
"$BUILD_DIR/bench/scenefile/scenefile_bench" | grep -v '^Note: \|^Recreated behaviour'

echo
echo "== The level editor's own work on a 10,000-body level, beside its frame"
"$BUILD_DIR/bench/scenes/editor_bench"

echo
echo "== Frames shown per second by the real window under Xvfb"
"$root/bench/scenes/frame_rate.sh" "${FRAME_RATE_SECONDS:-20}"

echo
echo "== The web build: transfer size and frames shown per second in headless Chromium"
"$root/scripts/web.sh" --build-only >/dev/null
/usr/bin/python3 "$root/bench/web/web_bench.py" "${WEB_BUILD_DIR:-$root/build-web}/site" \
  "${WEB_FRAME_RATE_SECONDS:-10}"

echo
echo "== Big levels: piles of 1,000 to 20,000 bodies in the real window and on the web page"
"$root/bench/window/pile_rate.sh" "${PILE_ROUNDS:-3}"
