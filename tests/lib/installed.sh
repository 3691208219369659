# Checks on an installed or unpacked tree. Source this file; it needs SOURCE_DIR, BUILD_DIR and a
# function fail.
RACE="Top-down car race"

# testbed-run from PREFIX/bin, started in the root folder, loads the installed race track.
check_race_from_anywhere() {
  local prefix="$1" out
  out="$(mktemp -d)"
  (cd / && "$prefix/bin/testbed-run" --scene "$RACE" --frames 1 --dump "$out/world.json") \
    >"$out/log" 2>&1 || fail "the installed testbed-run failed: $(cat "$out/log")"
  ! grep -q "Could not open" "$out/log" || fail "the installed testbed-run missed a file: $(cat "$out/log")"
  # The car alone is 6 bodies; the track adds its walls and barrels.
  "$prefix/bin/scenefile" check "$out/world.json" >"$out/check" 2>&1
  local bodies
  bodies="$(sed -n 's/^.*: \([0-9]*\) bodies.*$/\1/p' "$out/check")"
  [ "${bodies:-0}" -gt 6 ] || fail "the race has no track: $(cat "$out/check")"
  rm -rf "$out"
}

# No file under FOLDER names the source or the build folder.
check_no_build_paths() {
  local found
  found="$(grep -rlF -e "$SOURCE_DIR" -e "$BUILD_DIR" "$1")"
  [ -z "$found" ] || fail "installed files name the source or build folder: $found"
}

# The headers installed under PREFIX/include are the library's public ones only.
check_public_headers() {
  local headers
  headers="$(cd "$1/include" && find . -type f | sort | tr '\n' ' ')"
  [ "$headers" = "./halvex/Halvex.h ./halvex/HalvexVersion.h " ] ||
    fail "installed headers are not the public ones only: $headers"
}
