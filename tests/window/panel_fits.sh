#!/usr/bin/env bash
# The panel in the 1152 x 720 window: its fixed controls come first in their reading order, and
# below them every section header is inside the window, a few pixels clear of its bottom, and
# drawn, as the panel starts (the scene-file section open) and with every section closed; each
# header, clicked there, opens its section, and one opened at the bottom scrolls into view.
source "$SOURCE_DIR/tests/lib/window.sh"

FIXED_CONTROLS=(Tests "Vel Iters" "Pos Iters" Hertz Sleep "Warm Starting" "Time of Impact"
  Sub-Stepping Shapes Joints AABBs "Contact Points" "Contact Normals" "Contact Impulses"
  "Friction Impulses" "Center of Masses" Statistics Profile Pause "Single Step" Restart Quit)
HEADERS=("Scene file" Scene Selection Plot "Open file" Keys "Level editor")
AWAY="500 650"
# Pixels the last header keeps clear of the window's bottom edge.
SPARE=4

# Fails unless every header lies inside the window and shows a header's blue there.
headers_shown() {
  local height shot="$window_tmp/headers.png"
  height="$(window_height)"
  screenshot "$shot"
  for header in "${HEADERS[@]}"; do
    find_control "$header"
    [ $((CONTROL_TOP + CONTROL_HEIGHT + SPARE)) -le "$height" ] ||
      fail "$1: the '$header' header ends at y = $((CONTROL_TOP + CONTROL_HEIGHT)), not $SPARE pixels above the bottom of the $height-pixel window"
    [ "$(region_mean "$shot" "$CONTROL_REGION" blue)" -gt 50 ] ||
      fail "$1: the '$header' header is not drawn at $CONTROL_REGION"
  done
  echo "panel_fits: $1, the last header ends at y = $((CONTROL_TOP + CONTROL_HEIGHT)) of $height"
}

start_display
start_app
[ "$(window_height)" = 720 ] || fail "the window is $(window_height) pixels high, not 720"

# In reading order: each control is below the one before, or on its row and to its right.
last_top=-1
last_left=-1
for control in "${FIXED_CONTROLS[@]}" "${HEADERS[@]}"; do
  find_control "$control"
  [ "$CONTROL_TOP" -gt "$last_top" ] ||
    { [ "$CONTROL_TOP" -eq "$last_top" ] && [ "$CONTROL_LEFT" -gt "$last_left" ]; } ||
    fail "'$control' is neither below the control before it nor to its right on its row"
  last_top="$CONTROL_TOP"
  last_left="$CONTROL_LEFT"
done

headers_shown "as it starts"
click_control "Scene file"
xdotool mousemove --window "$WINDOW" $AWAY 2>/dev/null
for _ in $(seq 200); do grep -q ' Path$' "$TESTBED_PANEL_LOG" || break; sleep 0.05; done
grep -q ' Path$' "$TESTBED_PANEL_LOG" && fail "a click on the 'Scene file' header did not close it"
headers_shown "every section closed"

# Each header opens its section where it is shown, and closes it again.
for header in "${HEADERS[@]}"; do
  screenshot "$window_tmp/closed.png"
  click_control "$header"
  xdotool mousemove --window "$WINDOW" $AWAY 2>/dev/null
  region="$CONTROL_REGION"
  opened() { [ "$(pixels_changed "$window_tmp/closed.png" "$SHOT" "$region")" -gt 10 ]; }
  until_shown opened || fail "a click on the '$header' header did not open it"
  click_control "$header"
done
# Opened at the bottom, a section scrolls the panel until its header is as high as the panel's
# length allows, instead of opening out of sight.
find_control Keys
closed_top="$CONTROL_TOP"
click_control Keys
xdotool mousemove --window "$WINDOW" $AWAY 2>/dev/null
for _ in $(seq 100); do
  find_control Keys
  [ "$CONTROL_TOP" -lt $((closed_top - 100)) ] && break
  sleep 0.05
done
[ "$CONTROL_TOP" -lt $((closed_top - 100)) ] ||
  fail "opening Keys left its header at y = $CONTROL_TOP (closed: $closed_top)"
click_control Keys
xdotool mousemove --window "$WINDOW" $AWAY 2>/dev/null
sleep 0.3
headers_shown "the sections closed again"
kill -0 "$app_pid" || fail "the application died"
echo "panel_fits: passed"
