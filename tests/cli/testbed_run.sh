#!/usr/bin/env bash
# The headless runner: scene list, usage errors, scripted input, text and world dumps, and every
# registered scene running 600 frames with no X display at all.
source "$SOURCE_DIR/tests/lib/cli.sh"

"$run" --list >"$tmp/list" || fail "--list failed"
[ "$(head -n1 "$tmp/list")" = "Buoyancy" ] || fail "the first registered scene is not Buoyancy"

expect_usage_error --scene "No such scene" --frames 1
expect_usage_error --scene Buoyancy --frames ten
expect_usage_error --scene Buoyancy --frames 1 --at "1:jump"
expect_usage_error --scene Buoyancy --frames 1 --at "x:key a"
expect_usage_error --scene Buoyancy --frames 1 --at "1:mousedown 1"
expect_usage_error --scene Buoyancy --frames 1 --set noSuchField=1
expect_usage_error --scene Buoyancy --frames 1 --set velocityIterations=many
expect_usage_error --no-such-option
expect_usage_error --scene Buoyancy --frames 0 --text
expect_usage_error --scene Buoyancy --dump ""

# The window's and the web page's scene names: any case, any spacing, %XX escapes.
for spelling in "Top-down car race" topdown-car-race "Top-down%20car%20race" TOPDOWNCARRACE; do
  "$run" --scene "$spelling" --text 2>"$tmp/err" | grep -q "^Top-down car race$" ||
    fail "--scene '$spelling' did not run the race: $(cat "$tmp/err")"
done
"$run" --scene "conveyor belts" --text | grep -q "^Conveyor belts$" || fail "--scene 'conveyor belts'"

# One set of limits, the panel's, on every path; the error names the field and its range.
expect_range_error() {
  local field="$1"
  [ "$1" = --set ] && field="${2%%=*}"
  expect_usage_error --scene Buoyancy --frames 1 "$@"
  grep -q -- "$field.* from .* to " "$tmp/err" || fail "'$*' did not name the range: $(cat "$tmp/err")"
}
for setting in hertz=-60 hertz=1e-6 hertz=201 velocityIterations=0 velocityIterations=100000 \
  positionIterations=-5 positionIterations=101 enableSleep=2 drawShapes=7 drawJoints=-1 pause=2; do
  expect_range_error --set "$setting"
done
expect_range_error --hertz 4.9
expect_range_error --frames -1
"$run" --scene Buoyancy --frames 1 --set hertz=5 --set velocityIterations=500 \
  --set positionIterations=0 --set enableSleep=0 || fail "the limits themselves were refused"
grep -qx "testbed-run: --set velocityIterations must be from 1 to 500, not '0'" \
  <("$run" --scene Buoyancy --set velocityIterations=0 2>&1) || fail "unexpected range message"

# A scripted Escape ends the run before that frame's step and still writes what was asked: the
# text and world of the frames before it.
escape=$'\x1b'
"$run" --scene Buoyancy --frames 100 --at "5:key $escape" --text --dump "$tmp/escape.json" \
  >"$tmp/escape.txt" || fail "a scripted Escape did not exit 0"
"$run" --scene Buoyancy --frames 5 --text --dump "$tmp/five.json" >"$tmp/five.txt" || fail "5 frames"
[ -s "$tmp/escape.txt" ] && cmp -s "$tmp/escape.txt" "$tmp/five.txt" ||
  fail "the text after Escape is not that of frame 4: $(cat "$tmp/escape.txt")"
cmp -s "$tmp/escape.json" "$tmp/five.json" || fail "the dump after Escape is not the world of 5 frames"
expect_usage_error --scene Buoyancy --frames 10 --at "0:key $escape" --text

# Without --frames one frame runs, so --text has lines to print.
"$run" --scene Buoyancy --text >"$tmp/text" 2>"$tmp/err" || fail "--text without --frames failed"
[ "$(cat "$tmp/text")" = "Buoyancy" ] || fail "--text without --frames printed: $(cat "$tmp/text")"
[ ! -s "$tmp/err" ] || fail "a good run wrote to standard error: $(cat "$tmp/err")"

"$run" --scene Buoyancy --frames 2 --at "0:pause" --set drawStatistics=1 --text >"$tmp/text" ||
  fail "a paused run failed"
[ "$(sed -n 1p "$tmp/text")" = "****PAUSED****" ] || fail "paused text missing: $(cat "$tmp/text")"
grep -q "^bodies/contacts/joints = " "$tmp/text" || fail "--set drawStatistics=1 had no effect"
[ "$(tail -n1 "$tmp/text")" = "Buoyancy" ] || fail "the title is not the last text line"

# Space-bar bombs fall from the same places on every run: rand() is never seeded.
bombs() {
  for frames in 1 2 3; do
    "$run" --scene Buoyancy --frames "$frames" --at "0:pause" --at "0:key space" \
      --at "1:key space" --at "2:key space" --dump "$tmp/bomb.json" || fail "dump failed"
    grep -q '"bullet" : true' "$tmp/bomb.json" || fail "the dump holds no bomb"
    cat "$tmp/bomb.json"
  done
}
bombs >"$tmp/run1"
bombs >"$tmp/run2"
cmp -s "$tmp/run1" "$tmp/run2" || fail "two runs gave different bombs"

while IFS= read -r scene; do
  "$run" --scene "$scene" --frames 600 --at "100:bomb" --at "200:key space" >/dev/null ||
    fail "'$scene' did not run 600 frames"
done <"$tmp/list"
echo "testbed-run: passed"
