#!/usr/bin/env bash
# The Debian packages: `cpack -G DEB` builds zelvan-testbed (the programs and the race track) and
# libhalvex-dev (the library, its public headers, CMake and pkg-config files), each with the
# distribution's packages it needs declared. Both are unpacked with dpkg-deb -x and checked file
# by file; the unpacked runtime finds its track from any folder and the unpacked development
# files build the example program. The sanitizer build skips it: packages are made from the
# plain build.
set -u
source "$SOURCE_DIR/tests/lib/consumer.sh"
plain_build_only
source "$SOURCE_DIR/tests/lib/installed.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY

(cd "$tmp" && cpack -G DEB -B "$tmp/packages" --config "$BUILD_DIR/CPackConfig.cmake") \
  >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
arch="$(dpkg --print-architecture)"
# The application's package carries the project's version, the library's the library's.
version_of() { sed -n "s/^project($1 VERSION \([0-9.]*\).*/\1/p" "$SOURCE_DIR/$2"; }
app_version="$(version_of zelvan_testbed CMakeLists.txt)-1"
halvex_version="$(version_of halvex Testbed/Framework/Halvex/CMakeLists.txt)-1"
runtime="$tmp/packages/zelvan-testbed_${app_version}_$arch.deb"
dev="$tmp/packages/libhalvex-dev_${halvex_version}_$arch.deb"
[ -f "$runtime" ] && [ -f "$dev" ] || fail "packages missing: $(ls "$tmp/packages")"
[ "$(dpkg-deb -f "$runtime" Version)" = "$app_version" ] ||
  fail "zelvan-testbed is version $(dpkg-deb -f "$runtime" Version), not $app_version"
[ "$(dpkg-deb -f "$dev" Version)" = "$halvex_version" ] ||
  fail "libhalvex-dev is version $(dpkg-deb -f "$dev" Version), not $halvex_version"

# Depends holds PACKAGE (one of the alternatives the field may give).
depends_on() {
  dpkg-deb -f "$1" Depends | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//' | grep -qx "$2" ||
    fail "$(basename "$1") does not depend on $2: $(dpkg-deb -f "$1" Depends)"
}
for package in libbox2d2 libjsoncpp25 libglut3.12 libopengl0 libegl1 libegl-mesa0 libgl1-mesa-dri \
  libpng16-16 libgif7 libstdc++6 libc6; do
  depends_on "$runtime" "$package"
done
for package in libbox2d-dev libjsoncpp-dev; do
  depends_on "$dev" "$package"
done
! dpkg-deb -f "$runtime" Depends | grep -q -- '-dev' || fail "the runtime package needs development packages"

# Every file of each package, and no other.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort | tr '\n' ' '; }
# The pictures' module lies in the library folder the build was configured with.
[[ "$(files_of "$runtime")" =~ ^"usr/bin/scenefile usr/bin/testbed usr/bin/testbed-run "usr/lib/([a-z0-9_-]+/)?testbed/testbed-offscreen-gl.so" usr/share/doc/zelvan-testbed/LICENSE usr/share/testbed/racetrack.json "$ ]] ||
  fail "zelvan-testbed holds: $(files_of "$runtime")"
[ "$(files_of "$dev")" = "usr/include/halvex/Halvex.h usr/include/halvex/HalvexVersion.h \
usr/lib/cmake/halvex/halvexConfig.cmake usr/lib/cmake/halvex/halvexConfigVersion.cmake \
usr/lib/cmake/halvex/halvexDependencies.cmake usr/lib/cmake/halvex/halvexTargets-relwithdebinfo.cmake \
usr/lib/cmake/halvex/halvexTargets.cmake usr/lib/libhalvex.a usr/lib/pkgconfig/halvex.pc \
usr/share/doc/libhalvex-dev/CHANGELOG.md usr/share/doc/libhalvex-dev/LICENSE \
usr/share/doc/libhalvex-dev/scene-format.md " ] || fail "libhalvex-dev holds: $(files_of "$dev")"

dpkg-deb -x "$runtime" "$tmp/root"
dpkg-deb -x "$dev" "$tmp/root"
check_no_build_paths "$tmp/root"
check_public_headers "$tmp/root/usr"
check_race_from_anywhere "$tmp/root/usr"

flags="$(PKG_CONFIG_PATH="$tmp/root/usr/lib/pkgconfig" pkg-config --cflags --libs halvex)" ||
  fail "pkg-config does not read the packaged halvex.pc"
# shellcheck disable=SC2086
c++ -std=c++17 "$SOURCE_DIR/examples/scenefile-consumer/main.cpp" $flags -o "$tmp/consumer" \
  >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "the packaged library does not build"; }
check_consumer "$tmp/consumer"
echo "deb_packages: passed"
