#!/usr/bin/env bash
# The renderer's GL state and pixels, against real OpenGL in an Xvfb window.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
run_gl_program "$BUILD_DIR/tests/gl_tests" || fail "renderer tests"
run_gl_program "$BUILD_DIR/tests/gl_tests" | grep -q "SKIPPED" && fail "renderer tests skipped under Xvfb"
echo "renderer: passed"
