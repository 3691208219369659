#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libbox2d-dev freeglut3-dev libimgui-dev libjsoncpp-dev rapidjson-dev libgl-dev libglu1-mesa-dev
  libgl1-mesa-dri libcli11-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libgif-dev libegl-dev libopengl-dev libegl-mesa0 fonts-dejavu-core
  xvfb xauth xdotool imagemagick valgrind
  dpkg-dev file binutils locales
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
