#!/usr/bin/env bash
# The installed tree: `cmake --install` into a temporary prefix, which is then moved (nothing
# installed may depend on where it was built or installed). The programs and the race track are
# there and work from any folder, pictures too; only the public headers are installed;
# examples/scenefile-consumer builds and runs against the moved tree once through
# find_package(halvex) and once through pkg-config. Then the library's folder alone is built as a shared library with a SONAME from its
# version. The sanitizer build skips it: its library needs the sanitizer runtime in every program
# that links it.
set -u
source "$SOURCE_DIR/tests/lib/consumer.sh"
plain_build_only
source "$SOURCE_DIR/tests/lib/installed.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
log="$tmp/log"
unset DISPLAY

cmake --install "$BUILD_DIR" --prefix "$tmp/stage" >"$log" 2>&1 || { cat "$log"; fail "install failed"; }
mv "$tmp/stage" "$tmp/moved"
prefix="$tmp/moved"
libdir="$(cd "$prefix" && dirname "$(find . -name halvex.pc -path '*/pkgconfig/*')")"
libdir="$prefix/${libdir#./}"
libdir="${libdir%/pkgconfig}"

for file in bin/testbed bin/scenefile bin/testbed-run share/testbed/racetrack.json; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for file in libhalvex.a cmake/halvex/halvexConfig.cmake cmake/halvex/halvexConfigVersion.cmake \
  cmake/halvex/halvexTargets.cmake pkgconfig/halvex.pc; do
  [ -f "$libdir/$file" ] || fail "lib/$file is not installed"
done
check_public_headers "$prefix"
check_no_build_paths "$prefix"
check_race_from_anywhere "$prefix"
(cd / && "$prefix/bin/scenefile" check "$prefix/share/testbed/racetrack.json") >"$log" 2>&1 ||
  fail "the installed scenefile cannot check the installed track: $(cat "$log")"
# The pictures' module, found through the moved programs' run path.
(cd / && "$prefix/bin/testbed-run" --scene Buoyancy --png "$tmp/installed.png" &&
  "$prefix/bin/scenefile" render "$prefix/share/testbed/racetrack.json" -o "$tmp/track.png") \
  >"$log" 2>&1 || fail "the installed programs draw no picture: $(cat "$log")"

# The consumer, copied out of the source tree, through find_package.
cp -r "$SOURCE_DIR/examples/scenefile-consumer" "$tmp/consumer"
cmake -S "$tmp/consumer" -B "$tmp/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" >"$log" 2>&1 ||
  { cat "$log"; fail "the consumer does not find the installed package"; }
grep -qx "halvex_DIR:PATH=$libdir/cmake/halvex" "$tmp/with-cmake/CMakeCache.txt" ||
  fail "the package was not found in the installed tree: $(grep halvex_DIR "$tmp/with-cmake/CMakeCache.txt")"
cmake --build "$tmp/with-cmake" >"$log" 2>&1 || { cat "$log"; fail "the consumer does not build"; }
check_consumer "$tmp/with-cmake/scenefile-consumer"

# The same program through pkg-config alone.
flags="$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs halvex)" ||
  fail "pkg-config does not know halvex"
[ "$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --modversion halvex)" = 1.2.0 ] ||
  fail "pkg-config gives another version"
# shellcheck disable=SC2086
c++ -std=c++17 "$tmp/consumer/main.cpp" $flags -o "$tmp/with-pkg-config" >"$log" 2>&1 ||
  { cat "$log"; fail "the consumer does not build with: $flags"; }
check_consumer "$tmp/with-pkg-config"

# The library's folder on its own, shared: libhalvex.so.1 -> libhalvex.so.1.2.0.
cmake -S "$SOURCE_DIR/Testbed/Framework/Halvex" -B "$tmp/shared" -DBUILD_SHARED_LIBS=ON \
  >"$log" 2>&1 || { cat "$log"; fail "the library's folder does not configure alone"; }
cmake --build "$tmp/shared" -j 4 >"$log" 2>&1 || { cat "$log"; fail "the shared library does not build"; }
cmake --install "$tmp/shared" --prefix "$tmp/shared-prefix" >"$log" 2>&1 || fail "shared install failed"
shared="$(find "$tmp/shared-prefix" -name 'libhalvex.so.1.2.0')"
[ -n "$shared" ] || fail "no libhalvex.so.1.2.0 installed"
readelf -d "$shared" | grep -q 'SONAME.*\[libhalvex\.so\.1\]' || fail "the SONAME is not libhalvex.so.1"
cmake -S "$tmp/consumer" -B "$tmp/with-shared" -DCMAKE_PREFIX_PATH="$tmp/shared-prefix" >"$log" 2>&1 &&
  cmake --build "$tmp/with-shared" >"$log" 2>&1 || { cat "$log"; fail "the consumer does not build shared"; }
ldd "$tmp/with-shared/scenefile-consumer" | grep -q "libhalvex.so.1 => $tmp/shared-prefix" ||
  fail "the consumer does not use the shared library"
check_consumer "$tmp/with-shared/scenefile-consumer"
echo "installed_tree: passed"
