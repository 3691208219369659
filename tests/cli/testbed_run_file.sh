#!/usr/bin/env bash
# testbed-run --file: a scene file runs headless with every option the registered scenes take,
# gives the same world twice under the same scripted input, keeps the file's names in a dump,
# keeps the file's world switches after stepping, writes nothing but the data asked for on
# standard output, and a refused file exits 1 with the loader's message on standard error only,
# once, naming the file, with the reason a file could not be opened.
source "$SOURCE_DIR/tests/lib/cli.sh"
track="$SOURCE_DIR/Testbed/Data/racetrack.json"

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
  grep -v '^[ *]' "$tmp/err" | grep -vqF "$1" && fail "a message does not name '$1': $(cat "$tmp/err")"
  return 0
}
printf '{ "body": [ {"type": 2, "fixture": [ {"polygon": {"vertices": {"x": [0], "y": [0]}}} ]} ] }' \
  >"$tmp/refused.json"
expect_refusal "$tmp/refused.json" "polygon"
printf '[1, 2]' >"$tmp/array.json"
expect_refusal "$tmp/array.json" "not a JSON object"
printf '{ "body": [ {"type": 2, "position": {"x": 1e30, "y": 0}} ] }' >"$tmp/far.json"
expect_refusal "$tmp/far.json" "is beyond"
printf '{ "body": [ ' >"$tmp/truncated.json"
expect_refusal "$tmp/truncated.json" "Failed to parse"
expect_refusal "$tmp/missing.json" "Could not open file"
expect_refusal "$tmp" "is not a regular file"

# The file's world switches are what runs, so a dump after stepping still holds them.
switches='"allowSleep": false, "warmStarting": false, "continuousPhysics": false, "subStepping": true'
printf '{ %s, "autoClearForces": true, "gravity": {"x": 0, "y": -10}, "body": [ {"type": 2, "massData-mass": 1, "fixture": [ {"circle": {"radius": 1}} ]} ] }' \
  "$switches" >"$tmp/switches.json"
for frames in 0 1 30; do
  "$run" --file "$tmp/switches.json" --frames "$frames" --dump "$tmp/switches-$frames.json" 2>/dev/null ||
    fail "the switches file did not run $frames frames"
  for key in '"allowSleep" : false' '"warmStarting" : false' '"continuousPhysics" : false' \
    '"subStepping" : true'; do
    grep -qF "$key" "$tmp/switches-$frames.json" || fail "after $frames frames the dump lost $key"
  done
done

# Standard output carries only the dump or the text: the library's notes and messages go to
# standard error.
"$run" --file "$track" --frames 10 --dump /dev/stdout 2>"$tmp/err" |
  "$BUILD_DIR/tools/scenefile/scenefile" check /dev/stdin >"$tmp/out" 2>&1 ||
  fail "a dump on standard output does not check: $(cat "$tmp/out")"
"$run" --file "$track" --frames 1 --text 2>/dev/null >"$tmp/text"
[ "$(head -n1 "$tmp/text")" = "racetrack.json: 15 bodies, 20 fixtures, 0 joints" ] ||
  fail "--text does not start with the counts line: $(cat "$tmp/text")"
(cd "$BUILD_DIR/Testbed" && "$run" --scene "Top-down car race" --frames 1 --text 2>/dev/null) >"$tmp/text"
[ "$(head -n1 "$tmp/text")" = "Press w/a/s/d to control the car" ] ||
  fail "the race's loader printed on standard output: $(cat "$tmp/text")"
"$run" --file "$tmp/missing.json" --frames 1 >"$tmp/out" 2>"$tmp/err"
[ ! -s "$tmp/out" ] || fail "a refused file printed on standard output: $(cat "$tmp/out")"
[ "$(grep -c "missing.json" "$tmp/err")" = 1 ] || fail "the message is not there once: $(cat "$tmp/err")"
grep -qx "Could not open file $tmp/missing.json for reading: no such file" "$tmp/err" ||
  fail "no reason in the message: $(cat "$tmp/err")"

# Files the user may not read or write: run as an unprivileged user, as root may do anything.
as_user() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
chmod 755 "$tmp"
mkdir "$tmp/locked"
cp "$tmp/switches.json" "$tmp/locked/secret.json"
cp "$tmp/switches.json" "$tmp/kept.json"
chmod 000 "$tmp/locked/secret.json"
chmod 555 "$tmp/locked"
chmod 444 "$tmp/kept.json"
expect_reason() {
  as_user "$run" "$@" >/dev/null 2>"$tmp/err"
  [ $? = 1 ] || fail "'$*' did not fail"
}
expect_reason --file "$tmp/locked/secret.json" --frames 1
grep -qx "Could not open file $tmp/locked/secret.json for reading: permission denied" "$tmp/err" ||
  fail "unreadable file: $(cat "$tmp/err")"
expect_reason --scene Buoyancy --frames 1 --dump "$tmp/locked/new.json"
grep -qx "testbed-run: Could not open file $tmp/locked/new.json for writing: permission denied" "$tmp/err" ||
  fail "read-only folder: $(cat "$tmp/err")"
expect_reason --scene Buoyancy --frames 1 --dump "$tmp/kept.json"
grep -qx "testbed-run: Could not open file $tmp/kept.json for writing: permission denied" "$tmp/err" ||
  fail "read-only file: $(cat "$tmp/err")"
cmp -s "$tmp/kept.json" "$tmp/switches.json" || fail "the read-only file was changed"
chmod 755 "$tmp/locked"

expect_usage_error --file "$track" --scene Buoyancy --frames 1
echo "testbed_run_file: passed"
