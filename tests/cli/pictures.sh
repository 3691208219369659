#!/usr/bin/env bash
# Pictures and clips with no display: testbed-run --png and --gif (sizes, text, the debug flags of
# --set, a clip's frame count and length in simulated time, usage errors), and scenefile render
# (a level framed whole).
source "$SOURCE_DIR/tests/lib/cli.sh"
track="$SOURCE_DIR/Testbed/Data/racetrack.json"
TEXT_COLOUR="230,153,153"
AABB_COLOUR="230,76,230"

size_of() { identify -format "%wx%h\n" "$1" | head -n1; }
count_colour() {
  convert "$1" -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}
expect_status() {
  local expected="$1"
  shift
  "$@" >"$tmp/out" 2>"$tmp/err"
  local status=$?
  [ "$status" = "$expected" ] || fail "'$*' exited $status, expected $expected: $(cat "$tmp/err")"
  [ "$(wc -l <"$tmp/err")" = 1 ] || fail "'$*' did not give a one-line error: $(cat "$tmp/err")"
}

# Sizes: the window's by default, any asked for.
"$run" --scene Buoyancy --frames 30 --png "$tmp/default.png" || fail "--png failed"
[ "$(size_of "$tmp/default.png")" = 1152x720 ] || fail "the default picture is $(size_of "$tmp/default.png")"
for size in 320x200 1x1 200x900; do
  "$run" --scene Buoyancy --png "$tmp/sized.png" --size "$size" || fail "--size $size failed"
  [ "$(size_of "$tmp/sized.png")" = "$size" ] || fail "--size $size gave $(size_of "$tmp/sized.png")"
done

# The title and text lines, and what --set switches on.
title="$(convert "$tmp/default.png" -crop 300x20+0+0 +repage png:- | count_colour - "$TEXT_COLOUR")"
[ "$title" -gt 50 ] || fail "no title in the picture ($title text pixels)"
[ "$(count_colour "$tmp/default.png" "$AABB_COLOUR")" = 0 ] || fail "AABBs drawn without drawAABBs"
"$run" --scene Buoyancy --frames 30 --set drawAABBs=1 --png "$tmp/aabbs.png" || fail "--set drawAABBs=1 --png failed"
[ "$(count_colour "$tmp/aabbs.png" "$AABB_COLOUR")" -gt 500 ] || fail "no AABBs with drawAABBs=1"

# A run that Escape ends early pictures the last frame that ran: the fifth.
"$run" --scene "Buoyancy - boat" --at "0:key a" --frames 5 --png "$tmp/five.png" || fail "--frames 5 --png failed"
"$run" --scene "Buoyancy - boat" --at "0:key a" --frames 100 --at "5:key "$'\x1b' --png "$tmp/quit.png" ||
  fail "a run that Escape ended wrote no picture"
[ "$(compare -metric AE "$tmp/five.png" "$tmp/quit.png" null: 2>&1)" = 0 ] ||
  fail "a run that Escape ended at frame 5 does not picture its fifth frame"

# Clips: frame count and length, the delays in hundredths adding up to the simulated time.
# "ARGS|FRAMES|CENTISECONDS": 60 steps at 60 Hz, one second; 61 steps at 20 frames a second end
# on a shorter frame; 40 steps around a pause; a frame rate above the step rate.
while IFS='|' read -r arguments frames length; do
  # shellcheck disable=SC2086
  "$run" --scene "Buoyancy - boat" --at "0:key a" $arguments --gif "$tmp/clip.gif" ||
    fail "--gif $arguments failed"
  identify -format "%T %wx%h\n" "$tmp/clip.gif" >"$tmp/frames"
  [ "$(wc -l <"$tmp/frames")" = "$frames" ] || fail "$arguments: $(wc -l <"$tmp/frames") frames, not $frames"
  total="$(awk '{ sum += $1 } END { print sum }' "$tmp/frames")"
  [ "$total" = "$length" ] || fail "$arguments: the clip lasts $total cs, not $length"
done <<'CASES'
--frames 60|30|100
--frames 61 --gif-fps 20 --size 320x200|21|102
--frames 70 --at 10:pause --at 40:pause --size 160x100|20|67
--frames 10 --hertz 10 --gif-fps 50 --size 160x100|10|100
CASES
[ "$(awk '{ print $2 }' "$tmp/frames" | sort -u)" = 160x100 ] || fail "clip frames are not 160x100"
# One renderer: a clip's last frame is the run's picture, pixel for pixel (a scene's frame has
# fewer than 256 colours, which the clip keeps exactly); both as readable as any file written.
umask 022
"$run" --scene Buoyancy --frames 90 --gif "$tmp/same.gif" --png "$tmp/same.png" || fail "--gif with --png failed"
convert "$tmp/same.gif[-1]" "$tmp/last.png"
[ "$(compare -metric AE "$tmp/same.png" "$tmp/last.png" null: 2>&1)" = 0 ] ||
  fail "the clip's last frame differs from the picture of the same frame"
[ "$(stat -c %a "$tmp/same.gif") $(stat -c %a "$tmp/same.png")" = "644 644" ] ||
  fail "the clip and the picture are not readable by all: $(stat -c %a "$tmp/same.gif" "$tmp/same.png")"
expect_status 1 "$run" --scene Buoyancy --set pause=1 --frames 5 --gif "$tmp/paused.gif"
[ ! -e "$tmp/paused.gif" ] && [ ! -e "$tmp/paused.gif.part" ] || fail "a clip of no step left a file"

# Errors: usage errors exit 2, a picture that cannot be written 1, each with one line.
for arguments in "--png $tmp/x.png --size 0x10" "--png $tmp/x.png --size 10" \
  "--png $tmp/x.png --size 10x" "--png $tmp/x.png --size axb" "--png $tmp/x.png --size 9000x10" \
  "--size 10x10" "--png $tmp/x.png --frames 0" "--gif $tmp/x.gif --gif-fps 0" \
  "--gif $tmp/x.gif --gif-fps 51" "--gif-fps 10"; do
  # shellcheck disable=SC2086
  expect_status 2 "$run" --scene Buoyancy $arguments
done
expect_status 1 "$run" --scene Buoyancy --png "$tmp/no/such/folder/x.png"
echo old >"$tmp/kept.png"
chmod a-w "$tmp"
[ "$(id -u)" = 0 ] || expect_status 1 "$run" --scene Buoyancy --png "$tmp/kept.png"
chmod u+w "$tmp"
[ "$(cat "$tmp/kept.png")" = old ] || fail "a picture that could not be written replaced the old file"

# A level drawn whole: the tall track fills the picture's height but for the margin, centred.
"$scenefile" render "$track" -o "$tmp/track.png" 2>/dev/null || fail "scenefile render failed"
[ "$(size_of "$tmp/track.png")" = 1152x720 ] || fail "the render is $(size_of "$tmp/track.png")"
read -r x y w h <<<"$(convert "$tmp/track.png" -trim -format "%X %Y %w %h" info: | tr -d '+')"
[ "$h" -ge 640 ] && [ "$h" -le 665 ] || fail "the track is $h px tall in 720, not framed with a margin"
[ $((2 * x + w - 1152)) -le 4 ] && [ $((2 * x + w - 1152)) -ge -4 ] || fail "the track is not centred: x $x, width $w"
[ $((2 * y + h - 720)) -le 4 ] && [ $((2 * y + h - 720)) -ge -4 ] || fail "the track is not centred: y $y, height $h"
"$scenefile" render "$track" -o "$tmp/small.png" --size 300x300 2>/dev/null || fail "render --size failed"
[ "$(size_of "$tmp/small.png")" = 300x300 ] || fail "render --size 300x300 gave $(size_of "$tmp/small.png")"
printf '{"bodies": [' >"$tmp/broken.json"
expect_status 1 "$scenefile" render "$tmp/broken.json" -o "$tmp/broken.png"
[ ! -e "$tmp/broken.png" ] || fail "a refused level left a picture"
expect_status 1 "$scenefile" render "$tmp/missing.json" -o "$tmp/missing.png"
expect_status 2 "$scenefile" render "$track" -o "$tmp/x.png" --size 5
expect_status 2 "$scenefile" render "$track"
echo "pictures: passed"
