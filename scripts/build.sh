#!/usr/bin/env bash
# Installs what is missing, then configures the project in build/ (or $BUILD_DIR) with Ninja and
# the cmake arguments given and builds it: everything, or only the targets named in
# BUILD_TARGETS.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
generator=Ninja

"$root/scripts/install-deps.sh"
# A folder configured before with another generator (Make) cannot switch in place: its cache is
# dropped and it is configured afresh, which rebuilds it once.
cache="$build/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$cache"; then
  echo "build: configuring $build afresh with $generator" >&2
  rm -rf "$cache" "$build/CMakeFiles"
fi
cmake -S "$root" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for target in ${BUILD_TARGETS:-}; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
