#!/usr/bin/env bash
# The renderer's GL state and pixels, against real OpenGL in an Xvfb window.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
"$BUILD_DIR/tests/framework_tests" --gtest_filter='RendererGL.*' || fail "renderer tests"
"$BUILD_DIR/tests/framework_tests" --gtest_filter='RendererGL.*' | grep -q "SKIPPED" && fail "renderer tests skipped under Xvfb"
echo "renderer: passed"
