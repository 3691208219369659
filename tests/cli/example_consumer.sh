#!/usr/bin/env bash
# The example of a separate CMake project that links the scene-file library: it configures,
# builds, loads its scene file, lets the crate fall onto the floor, writes the world back out
# and reads that file again with the names kept. The sanitizer build skips it: the example is
# built with its own flags, so a second run would test nothing new.
set -u
fail() { echo "FAIL: $*"; exit 1; }
if grep -q '^TESTBED_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  echo "sanitizer build: skipped"
  exit 77
fi
example="$SOURCE_DIR/examples/scenefile-consumer"
build="$BUILD_DIR/example-consumer"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cmake -S "$example" -B "$build" -DHALVEX_DIR="$SOURCE_DIR/Testbed/Framework/Halvex" \
  >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; fail "the example does not configure"; }
cmake --build "$build" -j 2 >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "the example does not build"; }
consumer="$build/scenefile-consumer"

"$consumer" "$example/crate.json" "$tmp/out.json" >"$tmp/run1" || fail "the example failed: $(cat "$tmp/run1")"
crate_y="$(sed -n 's/^crate at ([-0-9.]*, \([-0-9.]*\))$/\1/p' "$tmp/run1")"
[ -n "$crate_y" ] || fail "no named crate in: $(cat "$tmp/run1")"
awk -v y="$crate_y" 'BEGIN { exit !(y > 0.4 && y < 0.6) }' || fail "the crate did not land on the floor: y = $crate_y"

"$consumer" "$tmp/out.json" "$tmp/out2.json" >"$tmp/run2" || fail "the written file does not read back"
grep -q '^floor at (0.00, 0.00)$' "$tmp/run2" || fail "the floor lost its name or place: $(cat "$tmp/run2")"
grep -q '^crate at ' "$tmp/run2" || fail "the crate lost its name: $(cat "$tmp/run2")"

"$consumer" "$tmp/missing.json" "$tmp/out3.json" >"$tmp/run3" 2>&1
[ $? = 1 ] || fail "a missing file did not fail with status 1"
[ "$(wc -l <"$tmp/run3")" = 1 ] || fail "a missing file did not give one line: $(cat "$tmp/run3")"
[ ! -e "$tmp/out3.json" ] || fail "a missing file still wrote an output"
echo "example_consumer: passed"
