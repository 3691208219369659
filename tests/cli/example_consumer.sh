#!/usr/bin/env bash
# The example of a separate CMake project that adds the scene-file library's source folder with
# add_subdirectory, which finds Box2D and JsonCpp by itself: it configures, builds and runs (see
# tests/lib/consumer.sh). The sanitizer build skips it: the example is built with its own flags,
# so a second run would test nothing new.
set -u
source "$SOURCE_DIR/tests/lib/consumer.sh"
plain_build_only
build="$BUILD_DIR/example-consumer"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

cmake -S "$SOURCE_DIR/examples/scenefile-consumer" -B "$build" \
  -DHALVEX_SOURCE_DIR="$SOURCE_DIR/Testbed/Framework/Halvex" >"$log" 2>&1 ||
  { cat "$log"; fail "the example does not configure"; }
cmake --build "$build" -j 2 >"$log" 2>&1 || { cat "$log"; fail "the example does not build"; }
check_consumer "$build/scenefile-consumer"
echo "example_consumer: passed"
