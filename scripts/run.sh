#!/usr/bin/env bash
# Installs, builds and starts the application in the folder that holds its data files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/build.sh"
cd "$build/Testbed"
exec ./testbed "$@"
