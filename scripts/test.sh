#!/usr/bin/env bash
# Installs, builds and runs every test; then builds the whole project again with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs every test there too, where any report fails the test.
# The web build (scripts/web.sh) is made first, so that its tests run in both passes.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
asan_build="${SANITIZE_BUILD_DIR:-$root/build-asan}"

"$root/scripts/build.sh"
"$root/scripts/web.sh" --build-only
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

BUILD_DIR="$asan_build" "$root/scripts/build.sh" -DTESTBED_SANITIZE=ON
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# The application window keeps Mesa's driver loaded to its exit so that leak reports name it;
# the sanitizer runtime has to come first among preloaded libraries.
asan_runtime="$(ldd "$asan_build/Testbed/testbed" | awk '/libasan/ { print $3 }')"
gl_driver="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
export TESTBED_PRELOAD="$asan_runtime"
[ -f "$gl_driver" ] && TESTBED_PRELOAD="$asan_runtime $gl_driver"
ctest --test-dir "$asan_build" --output-on-failure -j "$(nproc)"
