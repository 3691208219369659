#!/usr/bin/env bash
# testbed-run --file: a scene file runs headless with every option the registered scenes take,
# gives the same world twice under the same scripted input, keeps the file's names in a dump,
# and a refused file exits 1 with the loader's message on standard error.
set -u
run="$BUILD_DIR/tools/testbed-run/testbed-run"
track="$SOURCE_DIR/Testbed/Data/racetrack.json"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY
fail() { echo "FAIL: $*"; exit 1; }

# A barrel dragged, a slingshot bomb, a rain bomb, a pause and a single step, a restart that
# reloads the file, and the panel's settings.
race() {
  "$run" --file "$track" --frames 600 --hertz 50 --set enableSleep=0 \
    --at "10:mousedown 11 26" --at "20:mousemove 18 30" --at "80:mouseup 18 30" \
    --at "100:shiftmousedown 100 430" --at "110:mouseup 96 428" --at "200:key space" \
    --at "300:pause" --at "310:singlestep" --at "320:pause" --at "330:bomb" \
    --at "400:restart" --at "420:key space" --at "450:mousedown 85 447" \
    --at "470:mousemove 90 440" --dump "$1" >/dev/null || fail "the race track did not run"
}
race "$tmp/first.json"
race "$tmp/second.json"
cmp -s "$tmp/first.json" "$tmp/second.json" || fail "two runs of the race track gave different worlds"
grep -q '"name" : "barrel"' "$tmp/first.json" || fail "the dump lost the file's names"
grep -q '"bullet" : true' "$tmp/first.json" || fail "the dump holds no bomb"
grep -q '"type" : "mouse"' "$tmp/first.json" || fail "the dump holds no mouse joint of the drag"

"$run" --file "$tmp/first.json" --frames 1 --text >"$tmp/text" || fail "the dump does not run"
# The track's 15 bodies, the bomb after the restart and the ground body of the drag still on.
grep -qx "first.json: 17 bodies, 21 fixtures, 1 joints" "$tmp/text" ||
  fail "unexpected counts line: $(cat "$tmp/text")"
[ "$(tail -n1 "$tmp/text")" = "first.json" ] || fail "the title is not the file's name"

"$run" --file "$track" --frames 2 --at "0:pause" --set drawStatistics=1 --text >"$tmp/text" ||
  fail "a paused run failed"
grep -qx '\*\*\*\*PAUSED\*\*\*\*' "$tmp/text" || fail "no paused line: $(cat "$tmp/text")"
grep -q "^bodies/contacts/joints = 15/" "$tmp/text" || fail "--set drawStatistics=1 had no effect"

expect_refusal() {
  "$run" --file "$1" --frames 10 >"$tmp/out" 2>"$tmp/err"
  local status=$?
  [ "$status" = 1 ] || fail "'$1' exited $status, expected 1"
  grep -q "$2" "$tmp/err" || fail "'$1' gave no '$2' on standard error: $(cat "$tmp/err")"
}
printf '{ "body": [ {"type": 2, "fixture": [ {"polygon": {"vertices": {"x": [0], "y": [0]}}} ]} ] }' \
  >"$tmp/refused.json"
expect_refusal "$tmp/refused.json" "polygon"
printf '{ "body": [ ' >"$tmp/truncated.json"
expect_refusal "$tmp/truncated.json" "Failed to parse"
expect_refusal "$tmp/missing.json" "Could not open file"
expect_refusal "$tmp" "is not a regular file"

"$run" --file "$track" --scene Buoyancy --frames 1 >/dev/null 2>&1
[ $? = 2 ] || fail "--file with --scene is not a usage error"
echo "testbed_run_file: passed"
