#!/usr/bin/env bash
# The race's headless tests under valgrind: leaving the race and coming back, a missing or
# broken track and a dragged bomb replaced by a new one must leak nothing and touch no freed
# memory. Needs no display; skipped without valgrind or the scene tests.
tests="${BUILD_DIR:?}/tests/scene_tests"
if ! command -v valgrind >/dev/null || [ ! -x "$tests" ]; then
  echo "valgrind or $tests missing: skipped"
  exit 77
fi
# The sanitizer build checks the same with its own runtime, which valgrind cannot run under.
if grep -q '^TESTBED_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  echo "sanitizer build: skipped"
  exit 77
fi
valgrind --quiet --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=3 \
  "$tests" --gtest_filter='TopdownCarRace.*' --gtest_brief=1 || {
  echo "FAIL: valgrind found errors or a test failed"
  exit 1
}
echo "topdown_reload_leaks: passed"
