#!/usr/bin/env bash
# Builds the application for the browser into build-web/site/ and serves that folder on
# 127.0.0.1, printing the URL. Installs emscripten, chromium (for the web tests) and the font
# the page's text is rasterised from when missing; fetches the physics, panel, JSON and GIF
# libraries as Debian source packages at the versions the native build uses, into a cache the
# build reuses.
# --site-url URL gives the site's address, so that the page's link preview shows its poster.
# Usage: scripts/web.sh [--build-only] [--port PORT] [--site-url URL]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
web_build="${WEB_BUILD_DIR:-$root/build-web}"
cache="$web_build/sources"
port=8019
serve=1
site_url=""
generator=Ninja

usage() {
  echo "usage: scripts/web.sh [--build-only] [--port PORT] [--site-url URL]${1:+ ($1)}" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port | --site-url)
      [ $# -ge 2 ] || usage "$1 needs a value"
      if [ "$1" = --port ]; then port="$2"; else site_url="$2"; fi
      shift ;;
    *) usage "unknown option $1" ;;
  esac
  shift
done

packages=(emscripten chromium python3 python3-websocket python3-png fonts-dejavu-core libcli11-dev
          rapidjson-dev g++ cmake ninja-build pkg-config xz-utils patch gzip)
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
box2d_version=2.4.1-3
imgui_version=1.86+ds-1
jsoncpp_version=1.9.5-4
giflib_version=5.2.1-2.5+deb12u1

install_packages() {
  local missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# Downloads the four source packages from the machine's own apt sources, in their deb-src form,
# through lists and package lists of our own, so the machine's apt configuration and package lists
# stay as they are.
fetch_sources() {
  local apt="$cache/apt"
  mkdir -p "$apt/lists/partial" "$apt/archives"
  "$root/scripts/apt-source-lists.sh" "$apt"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list"
                 -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt")
  apt-get "${options[@]}" update -qq
  (cd "$apt/archives" && apt-get "${options[@]}" source --download-only -qq \
    "box2d=$box2d_version" "imgui=$imgui_version" "libjsoncpp=$jsoncpp_version" \
    "giflib=$giflib_version")
}

# Keeps only what the web build compiles: the physics library itself (its CMake files, headers
# and sources; the package's demo programs and tests are never unpacked), the panel's core and
# the two back ends the page uses, what JsonCpp's amalgamation script reads, and the GIF
# library's encoder (the Record button's clips).
unpack_sources() {
  local archives="$cache/apt/archives"
  rm -rf "$cache/box2d" "$cache/imgui" "$cache/jsoncpp" "$cache/giflib"
  mkdir -p "$cache/box2d" "$cache/imgui" "$cache/jsoncpp" "$cache/giflib"
  tar -xzf "$archives/box2d_2.4.1.orig.tar.gz" -C "$cache/box2d" --strip-components=1 \
    box2d-2.4.1/CMakeLists.txt box2d-2.4.1/src box2d-2.4.1/include
  # Box2D's profiling timer reads 0 on platforms it does not know; the page's runs on the
  # browser's clock.
  patch -s -p1 -d "$cache/box2d" <"$root/web/box2d-timer.patch"
  tar -xJf "$archives/imgui_1.86+ds.orig.tar.xz" -C "$cache/imgui" --strip-components=1 \
    --no-wildcards-match-slash \
    --wildcards 'imgui-1.86/*.cpp' 'imgui-1.86/*.h' 'imgui-1.86/LICENSE.txt' \
    'imgui-1.86/backends/imgui_impl_glfw.*' 'imgui-1.86/backends/imgui_impl_opengl3*'
  rm -f "$cache/imgui/imgui_demo.cpp"
  tar -xzf "$archives/libjsoncpp_1.9.5.orig.tar.gz" -C "$cache/jsoncpp" --strip-components=1 \
    jsoncpp-1.9.5/amalgamate.py jsoncpp-1.9.5/LICENSE jsoncpp-1.9.5/include \
    jsoncpp-1.9.5/src/lib_json
  (cd "$cache/jsoncpp" && python3 amalgamate.py -s dist/jsoncpp.cpp >/dev/null)
  tar -xzf "$archives/giflib_5.2.1.orig.tar.gz" -C "$cache/giflib" --strip-components=1 \
    giflib-5.2.1/COPYING giflib-5.2.1/egif_lib.c giflib-5.2.1/gif_err.c giflib-5.2.1/gif_hash.c \
    giflib-5.2.1/gif_hash.h giflib-5.2.1/gif_lib.h giflib-5.2.1/gif_lib_private.h \
    giflib-5.2.1/gifalloc.c giflib-5.2.1/openbsd-reallocarray.c giflib-5.2.1/quantize.c \
    giflib-5.2.1/getarg.h
  # Debian's patches to these files: the quantiser declared in the library's header, as Debian's
  # libgif-dev has it, and the two security fixes.
  tar -xJf "$archives/giflib_${giflib_version}.debian.tar.xz" -C "$cache/giflib" \
    debian/patches/giflib_quantize-header.patch debian/patches/CVE-2026-23868.patch \
    debian/patches/CVE-2026-26740.patch
  for fix in giflib_quantize-header CVE-2026-23868 CVE-2026-26740; do
    patch -s -p1 -d "$cache/giflib" <"$cache/giflib/debian/patches/$fix.patch"
  done
}

prepare_sources() {
  local patched
  patched="$(cksum <"$root/web/box2d-timer.patch" | cut -d' ' -f1)"
  local stamp="$cache/ready-$box2d_version-$imgui_version-$jsoncpp_version-$giflib_version-$patched"
  [ -f "$stamp" ] && return
  fetch_sources
  unpack_sources
  touch "$stamp"
}

# The scene text's 8 x 13 bitmap font, rasterised from a monospaced font on the machine.
make_font() {
  local generated="$web_build/generated"
  mkdir -p "$generated"
  [ "$generated/BitmapFont.inc" -nt "$root/tools/bitmapfont/main.cpp" ] && return
  g++ -std=c++17 -O1 -Wall -Wextra -I"$cache/imgui" "$root/tools/bitmapfont/main.cpp" \
    -o "$web_build/bitmapfont"
  "$web_build/bitmapfont" "$font" >"$generated/BitmapFont.inc.tmp"
  mv "$generated/BitmapFont.inc.tmp" "$generated/BitmapFont.inc"
}

# A folder configured before with another generator (Make) cannot switch in place: its cache is
# dropped and it is configured afresh, which rebuilds it once.
drop_other_generator() {
  local cache_file="$web_build/cmake/CMakeCache.txt"
  if [ -f "$cache_file" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$cache_file"; then
    echo "web build: configuring $web_build/cmake afresh with $generator" >&2
    rm -rf "$cache_file" "$web_build/cmake/CMakeFiles"
  fi
}

build_site() {
  # The machine's node does not search Debian's JavaScript modules, which emscripten needs.
  export NODE_PATH=/usr/share/nodejs
  drop_other_generator
  emcmake cmake -S "$root/web" -B "$web_build/cmake" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
    -DWEB_SOURCES_DIR="$cache" -DWEB_GENERATED_DIR="$web_build/generated" \
    -DWEB_SITE_DIR="$web_build/site" -DWEB_SITE_URL="$site_url" >/dev/null
  cmake --build "$web_build/cmake" -j "${WEB_JOBS:-8}"
}

install_packages
prepare_sources
make_font
build_site
echo "web build: $web_build/site"
[ "$serve" -eq 1 ] || exit 0

exec python3 "$root/web/serve.py" --port "$port" --directory "$web_build/site"
