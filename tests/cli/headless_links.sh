#!/usr/bin/env bash
# The headless runner and the scene-file tool run where there is no window system: neither may
# load the GL, GLU or GLUT libraries (the application itself must: it is the check's control),
# and no source of the core, which they link, may include a header of a window system, a GL or
# the panel's toolkit (key codes from GLUT's header would not change what ldd shows).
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
core_sources=("$SOURCE_DIR"/Testbed/Framework/*.cpp "$SOURCE_DIR"/Testbed/Framework/*.h
  "$SOURCE_DIR"/Testbed/Tests/*.cpp "$SOURCE_DIR"/Testbed/Tests/*.h)
window_headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(GL/|GLES[0-9]*/|GLFW/|emscripten|imgui|backends/)'
for source in "${core_sources[@]}"; do
  ! grep -qE "$window_headers" "$source" ||
    fail "$source includes a window-system header: $(grep -E "$window_headers" "$source")"
done
echo "headless links: passed"
