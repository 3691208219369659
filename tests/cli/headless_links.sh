#!/usr/bin/env bash
# The headless runner and the scene-file tool run where there is no window system: neither may
# load the GL, GLU or GLUT libraries. The application itself must (it is the check's control).
set -u
fail() { echo "FAIL: $*"; exit 1; }
window_libraries='lib(GL|GLU|GLX|OpenGL|glut)\.so'

for program in tools/testbed-run/testbed-run tools/scenefile/scenefile; do
  libraries="$(ldd "$BUILD_DIR/$program")" || fail "ldd cannot read $program"
  found="$(grep -E "$window_libraries" <<<"$libraries")"
  [ -z "$found" ] || fail "$program links the window system: $found"
done
ldd "$BUILD_DIR/Testbed/testbed" | grep -qE "$window_libraries" ||
  fail "the check finds no GL library even in the application"
echo "headless links: passed"
