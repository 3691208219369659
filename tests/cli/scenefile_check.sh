#!/bin/bash
# scenefile check: one line per file, the report on standard output and the errors on standard
# error, exit 1 when any file fails; usage errors exit 2 with one line naming the problem.
set -u
tool="$BUILD_DIR/tools/scenefile/scenefile"
data="$SOURCE_DIR/tests/halvex/data"
[ -x "$tool" ] || { echo "scenefile not built"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$("$tool" check "$data/worked_example_hex.json" "$data/every_kind_hex.json")
[ $? -eq 0 ] || fail "good files should pass: $out"
expected="$data/worked_example_hex.json: 2 bodies, 2 fixtures, 1 joints
$data/every_kind_hex.json: 7 bodies, 10 fixtures, 12 joints"
[ "$out" = "$expected" ] || fail "unexpected report: $out"

printf '{"body": [ {"type": 7} ]}' > "$work/type7.json"
printf '{"body": [' > "$work/broken.json"
out=$("$tool" check "$data/worked_example_hex.json" "$work/type7.json" "$work/broken.json" \
    "$work/missing.json" 2>"$work/errors")
status=$?
[ $status -eq 1 ] || fail "bad files should give exit 1, got $status"
[ "$out" = "$data/worked_example_hex.json: 2 bodies, 2 fixtures, 1 joints" ] ||
    fail "only the good file belongs on standard output: $out"
# The loader's warnings go to standard error too, one line each, after the file's name.
grep -qx "$data/worked_example_hex.json: Note: world is set to use warm starting." "$work/errors" ||
    fail "the world's notes belong on standard error: $(cat "$work/errors")"
out=$(grep -v ": Note: world is" "$work/errors")
[ "$(echo "$out" | wc -l)" -eq 3 ] || fail "one error line per bad file expected: $out"
echo "$out" | grep -qx "$work/type7.json: Invalid scene: body 0: \"type\" 7 is not a body type (0 static, 1 kinematic, 2 dynamic)" ||
    fail "type 7 not reported: $out"
echo "$out" | grep -q "^$work/broken.json: Failed to parse $work/broken.json \* Line 1" ||
    fail "parse error not reported: $out"
echo "$out" | grep -qx "$work/missing.json: Could not open file $work/missing.json for reading" ||
    fail "missing file not reported: $out"

out=$("$tool" check --two-sided-chains "$data/every_kind_hex.json") || fail "two-sided chains: $out"
[ "$out" = "$data/every_kind_hex.json: 7 bodies, 15 fixtures, 12 joints" ] ||
    fail "two-sided chains should split the chain and the loop into edges: $out"

# --steps steps each world and names the bodies that left the finite range.
out=$("$tool" check --steps 60 "$data/every_kind_hex.json") || fail "every kind should step finite: $out"
[ "$out" = "$data/every_kind_hex.json: 7 bodies, 10 fixtures, 12 joints; after 60 steps every body is finite" ] ||
    fail "unexpected --steps report: $out"
cp "$SOURCE_DIR/tests/halvex/fuzz-regressions/crash-3ee35a2b04a6af6b65879b6446a1e7ec777d63e5" \
    "$work/diverging.json"
out=$("$tool" check --steps 60 "$work/diverging.json")
status=$?
[ $status -eq 1 ] || fail "a world that leaves the finite range should give exit 1, got $status: $out"
echo "$out" | grep -q "; after 60 steps body [0-9].* left the finite range$" ||
    fail "bodies that left the finite range not named: $out"

# Usage errors: status 2, nothing on standard output, one line on standard error.
expect_usage_error() {
    local expected="$1"
    shift
    "$tool" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    [ $status -eq 2 ] || fail "'$*' exited $status, expected 2"
    [ ! -s "$work/out" ] || fail "'$*' wrote to standard output: $(cat "$work/out")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$*' did not give one error line: $(cat "$work/err")"
    grep -q "$expected" "$work/err" || fail "'$*' did not say '$expected': $(cat "$work/err")"
}
expect_usage_error "files is required" check
expect_usage_error "unknown subcommand 'bogus'" bogus
expect_usage_error "subcommand is required" 
expect_usage_error "unexpected argument '--nope'" check "$data/worked_example_hex.json" --nope
expect_usage_error "input is required" convert --hex
expect_usage_error "^scenefile: --steps: expected a whole number from 0 to 1000000, not '-1'$" \
  check --steps -1 "$data/every_kind_hex.json"
expect_usage_error "^scenefile: --steps: expected a whole number from 0 to 1000000, not 'abc'$" \
  check --steps abc "$data/every_kind_hex.json"
"$tool" --help >"$work/out" 2>&1 || fail "--help failed"
grep -q "^Subcommands:" "$work/out" || fail "--help does not list the subcommands"
echo "scenefile check: ok"
