#!/usr/bin/env bash
# The Scene section's Record in the real window: with Seconds at 1 it writes the next second of the
# scene, 30 frames adding up to 100 hundredths, each the size of the scene's viewport, into the
# working folder under the scene's name; a second recording gets a name of its own.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
work="$window_tmp/work"
mkdir -p "$work"

clip_written() { [ -s "$work/$1" ] && [ ! -e "$work/$1.part" ]; }
wait_for_clip() {
  for _ in $(seq 300); do
    clip_written "$1" && return 0
    sleep 0.1
  done
  fail "no clip $1 in the working folder: $(ls "$work") $(app_output)"
}

start_app "$work" --scene "Buoyancy - boat"
# The Scene section, its clip controls first, with the Scene file section closed above it.
click_control "Scene file"
for _ in $(seq 200); do grep -q ' Path$' "$TESTBED_PANEL_LOG" || break; sleep 0.05; done
click_control Scene
type_into Seconds 1
click_control Record
wait_for_clip buoyancy-boat.gif
identify -format "%T %wx%h\n" "$work/buoyancy-boat.gif" >"$window_tmp/frames"
[ "$(wc -l <"$window_tmp/frames")" = 30 ] || fail "the clip has $(wc -l <"$window_tmp/frames") frames, not 30"
[ "$(awk '{ sum += $1 } END { print sum }' "$window_tmp/frames")" = 100 ] ||
  fail "the clip's delays add up to $(awk '{ sum += $1 } END { print sum }' "$window_tmp/frames") cs, not 100"
[ "$(awk '{ print $2 }' "$window_tmp/frames" | sort -u)" = 952x720 ] ||
  fail "the frames are not the viewport's 952x720: $(awk '{ print $2 }' "$window_tmp/frames" | sort -u)"
# The scene moves: its first and last frames differ.
convert "$work/buoyancy-boat.gif[0]" "$window_tmp/first.png"
convert "$work/buoyancy-boat.gif[29]" "$window_tmp/last.png"
[ "$(pixels_changed "$window_tmp/first.png" "$window_tmp/last.png" "952x720+0+0")" -gt 100 ] ||
  fail "the clip's first and last frames are the same"

click_control Record
wait_for_clip buoyancy-boat-2.gif
echo "record: passed"
