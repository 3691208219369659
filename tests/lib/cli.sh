# The common start of the command-line tests: unset variables are errors, no X display is
# reachable, $tmp is a private folder removed at exit, $run and $scenefile name the two
# programs, and fail ends the test. Source this file; it needs BUILD_DIR.
set -u
run="$BUILD_DIR/tools/testbed-run/testbed-run"
scenefile="$BUILD_DIR/tools/scenefile/scenefile"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY
fail() { echo "FAIL: $*"; exit 1; }

# Runs testbed-run with these arguments: it must exit 2 with one line on standard error, kept in
# $tmp/err, and nothing on standard output.
expect_usage_error() {
  "$run" "$@" >"$tmp/out" 2>"$tmp/err"
  local status=$?
  [ "$status" = 2 ] || fail "'$*' exited $status, expected 2"
  [ "$(wc -l <"$tmp/err")" = 1 ] || fail "'$*' did not give a one-line error: $(cat "$tmp/err")"
  [ ! -s "$tmp/out" ] || fail "'$*' wrote to standard output: $(cat "$tmp/out")"
}
