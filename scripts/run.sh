#!/usr/bin/env bash
# Installs, builds the application alone (no tests, tools or benchmarks) and starts it in the
# folder that holds its data files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

# A scene file given here is named from the caller's folder; GLUT's own options and their values
# pass as they are.
args=()
value_of=""
for arg in "$@"; do
  if [ -n "$value_of" ]; then
    value_of=""
  elif [ "$arg" = -display ] || [ "$arg" = -geometry ]; then
    value_of="$arg"
  elif [[ "$arg" != -* && "$arg" != /* ]]; then
    arg="$PWD/$arg"
  fi
  args+=("$arg")
done

BUILD_TARGETS=testbed "$root/scripts/build.sh"
cd "$build/Testbed"
exec ./testbed "${args[@]}"
