#!/usr/bin/env bash
# The application's command line with no display at all: --help and --version print and exit 0
# without opening a window, and every usage error exits 2 with one line on standard error.
source "$SOURCE_DIR/tests/lib/cli.sh"
app="$BUILD_DIR/Testbed/testbed"

"$app" --help >"$tmp/out" 2>"$tmp/err" || fail "--help exited $?: $(cat "$tmp/err")"
[ "$(head -n1 "$tmp/out")" = "usage: testbed [OPTION]... [FILE.json]" ] || fail "no usage: $(cat "$tmp/out")"
for word in --scene --paused --hertz --version -display -geometry "  Buoyancy"; do
  grep -q -- "$word" "$tmp/out" || fail "--help does not mention '$word'"
done
[ ! -s "$tmp/err" ] || fail "--help wrote to standard error: $(cat "$tmp/err")"

"$app" --version >"$tmp/out" 2>"$tmp/err" || fail "--version exited $?"
grep -qx "testbed [0-9.]* (Box2D 2.4.0)" "$tmp/out" || fail "unexpected version: $(cat "$tmp/out")"

for arguments in "--help-me" "--scene Pinball" "--hertz 0" "one.json two.json" "--scene"; do
  # shellcheck disable=SC2086
  "$app" $arguments >"$tmp/out" 2>"$tmp/err"
  status=$?
  [ "$status" = 2 ] || fail "'$arguments' exited $status, expected 2"
  [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q "^testbed: " "$tmp/err" ||
    fail "'$arguments' did not give one line: $(cat "$tmp/err")"
  [ ! -s "$tmp/out" ] || fail "'$arguments' wrote to standard output"
done
echo "testbed_options: passed"
