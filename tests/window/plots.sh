#!/usr/bin/env bash
# The panel's Plot section in the real window: with a falling crate selected its height plot runs
# downhill and its speed plot uphill; with a resting box selected the height plot is flat; a pause
# freezes the plots and a restart clears them.
source "$SOURCE_DIR/tests/lib/window.sh"

CRATE="835 358"
RESTING_BOX="114 358"
# A plot's line is drawn smoothed, in shades of ImGui's grey over the plot's dark blue: a pixel
# brighter than this in red is the line's (or the range written over it).
LINE_RED=60
box='"vertices": {"x": [-2, 2, 2, -2], "y": [-2, -2, 2, 2]}'
files="$window_tmp/files"
mkdir "$files"
cat >"$files/fall.json" <<EOF2
{
  "gravity": {"x": 0, "y": -10},
  "body": [
    {"name": "resting", "type": 0, "position": {"x": 180, "y": 100}, "fixture": [{"polygon": {$box}}]},
    {"name": "crate", "type": 2, "awake": true, "position": {"x": 200, "y": 100},
     "massData-mass": 1, "fixture": [{"density": 1, "polygon": {$box}}]}
  ]
}
EOF2

# The rows where the plot in region WxH+X+Y draws its line at its left and right ends, inside the
# plot's frame.
line_ends() {
  local width="${2%%x*}"
  echo "$(line_row "$1" "$2" 5) $(line_row "$1" "$2" $((width - 6)))"
}
# The first row from the top at which column X of the region is the line's, or none.
line_row() {
  local size="${2%%+*}" offset="${2#*+}"
  convert "$1" -crop "1x${size#*x}+$((${offset%%+*} + $3))+${offset#*+}" +repage txt:- |
    awk -v red="$LINE_RED" -F'[(,:]' 'NR > 1 && $4 + 0 > red { print $2; exit }'
}
# The number of the line's pixels in region WxH+X+Y.
line_pixels() {
  convert "$1" -crop "$2" +repage -channel R -separate +channel -threshold "$((LINE_RED * 100 / 255))%" \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}

start_display
# Paused from the start, so that the crate is still where it was made when it is clicked.
start_app "$BUILD_DIR/Testbed" --paused "$files/fall.json"
click_at $CRATE
click_control Plot
scroll_panel 5
find_control "Plot/Height"
HEIGHT="$CONTROL_REGION"
find_control "Plot/Speed"
SPEED="$CONTROL_REGION"
away_from_the_panel() { xdotool mousemove --window "$WINDOW" 600 600 2>/dev/null; }
away_from_the_panel
screenshot "$window_tmp/selected.png"
[ "$(line_pixels "$window_tmp/selected.png" "$HEIGHT")" = 0 ] ||
  fail "a line in the height plot before any step"

send_key p
sleep 1.5
screenshot "$window_tmp/falling.png"
read -r start end <<<"$(line_ends "$window_tmp/falling.png" "$HEIGHT")"
[ -n "$start" ] && [ -n "$end" ] && [ "$end" -gt "$start" ] ||
  fail "the falling crate's height plot does not run downhill: rows '$start' to '$end'"
read -r start end <<<"$(line_ends "$window_tmp/falling.png" "$SPEED")"
[ -n "$start" ] && [ -n "$end" ] && [ "$end" -lt "$start" ] ||
  fail "the falling crate's speed plot does not run uphill: rows '$start' to '$end'"

send_key p
sleep 0.3
screenshot "$window_tmp/paused.png"
sleep 0.8
screenshot "$window_tmp/later.png"
[ "$(pixels_changed "$window_tmp/paused.png" "$window_tmp/later.png" "$PANEL_REGION")" = 0 ] ||
  fail "the plots moved while paused"

send_key p
click_at $RESTING_BOX
sleep 1
away_from_the_panel
screenshot "$window_tmp/resting.png"
read -r start end <<<"$(line_ends "$window_tmp/resting.png" "$HEIGHT")"
[ -n "$start" ] && [ "$start" = "$end" ] ||
  fail "the resting box's height plot is not flat: rows '$start' to '$end'"

# Restarted while paused: the new world has taken no step, and its plots no values.
find_control "Plot/Bodies"
[ "$(line_pixels "$window_tmp/resting.png" "$CONTROL_REGION")" -gt 20 ] ||
  fail "no line in the world's body count plot"
send_key p
send_key r
sleep 0.5
find_control "Plot/Bodies"
screenshot "$window_tmp/restarted.png"
[ "$(line_pixels "$window_tmp/restarted.png" "$CONTROL_REGION")" = 0 ] ||
  fail "a restart left the world's plots drawn"
echo "plots: passed"
