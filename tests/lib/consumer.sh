# Checks a build of examples/scenefile-consumer: it loads its scene file, lets the crate fall onto
# the floor, writes the world back out and reads that file again with the names kept, and a
# missing file gives one line, status 1 and no output file. Source this file; it needs
# SOURCE_DIR and BUILD_DIR.

fail() { echo "FAIL: $*"; exit 1; }

# What is built for other programs (the example, the installed tree, the packages) is tested
# from the plain build only: the sanitizer build's library needs the sanitizer runtime in every
# program that links it.
plain_build_only() {
  if grep -q '^TESTBED_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
    echo "sanitizer build: skipped"
    exit 77
  fi
}
check_consumer() {
  local consumer="$1" out
  out="$(mktemp -d)"
  local example="$SOURCE_DIR/examples/scenefile-consumer"
  "$consumer" "$example/crate.json" "$out/out.json" >"$out/run1" 2>&1 ||
    fail "the example failed: $(cat "$out/run1")"
  local crate_y
  crate_y="$(sed -n 's/^crate at ([-0-9.]*, \([-0-9.]*\))$/\1/p' "$out/run1")"
  [ -n "$crate_y" ] || fail "no named crate in: $(cat "$out/run1")"
  awk -v y="$crate_y" 'BEGIN { exit !(y > 0.4 && y < 0.6) }' ||
    fail "the crate did not land on the floor: y = $crate_y"

  "$consumer" "$out/out.json" "$out/out2.json" >"$out/run2" 2>&1 ||
    fail "the written file does not read back"
  grep -q '^floor at (0.00, 0.00)$' "$out/run2" || fail "the floor lost its name or place: $(cat "$out/run2")"
  grep -q '^crate at ' "$out/run2" || fail "the crate lost its name: $(cat "$out/run2")"

  "$consumer" "$out/missing.json" "$out/out3.json" >"$out/run3" 2>&1
  [ $? = 1 ] || fail "a missing file did not fail with status 1"
  [ "$(cat "$out/run3")" = "scenefile-consumer: Could not open file $out/missing.json for reading" ] ||
    fail "a missing file did not give the library's one line: $(cat "$out/run3")"
  [ ! -e "$out/out3.json" ] || fail "a missing file still wrote an output"
  rm -rf "$out"
}
