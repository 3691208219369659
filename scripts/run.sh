#!/usr/bin/env bash
# Installs, builds the application alone (no tests, tools or benchmarks) and starts it in the
# folder that holds its data files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

BUILD_TARGETS=testbed "$root/scripts/build.sh"
cd "$build/Testbed"
exec ./testbed "$@"
