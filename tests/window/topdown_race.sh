#!/usr/bin/env bash
# The top-down car race in the real window: the track loads from racetrack.json, w drives the
# car (the view scrolls and the speed text changes), switching away and back puts the car back
# at the start of a freshly loaded track, and without the file the car still drives.
source "$SOURCE_DIR/tests/lib/window.sh"

row="$(scene_row "Top-down car race")"
[ -n "$row" ] || fail "the race is not registered"
SPEED_LINE="200x13+0+35"

start_display
start_app "$BUILD_DIR/Testbed"
select_scene "$row"
sleep 1.5
# The track loads quietly: a failure would say so.
[ -z "$(app_output)" ] || fail "the track did not load: $(app_output)"
screenshot "$window_tmp/start.png"
[ "$(count_colour "$window_tmp/start.png" "$SPEED_LINE" "$TEXT_COLOUR")" -gt 20 ] ||
  fail "no speed text"

hold_key w 0.7
screenshot "$window_tmp/driving.png"
[ "$(pixels_changed "$window_tmp/start.png" "$window_tmp/driving.png" "$SCENE_REGION")" -gt 2000 ] ||
  fail "holding w did not move the view"
[ "$(pixels_changed "$window_tmp/start.png" "$window_tmp/driving.png" "$SPEED_LINE")" -gt 10 ] ||
  fail "the speed text did not change"

send_key bracketright
sleep 0.3
send_key bracketleft
sleep 2
[ -z "$(app_output)" ] || fail "the track did not load again: $(app_output)"
screenshot "$window_tmp/back.png"
changed="$(pixels_changed "$window_tmp/start.png" "$window_tmp/back.png" "$SCENE_REGION")"
[ "$changed" -lt 3000 ] || fail "after coming back the scene differs from the start in $changed pixels"
kill -0 "$app_pid" || fail "the application died"

# Without the track file the race says where it looked and the car drives alone.
kill "$app_pid"
wait_exit >/dev/null
empty="$window_tmp/empty"
mkdir "$empty"
start_app "$empty"
select_scene "$row"
sleep 1
app_output | grep -qF "racetrack.json is in neither the working directory ($empty) nor the data folder" ||
  fail "no message naming the folders looked in: $(app_output)"
screenshot "$window_tmp/alone.png"
hold_key w 0.5
screenshot "$window_tmp/alone-driving.png"
[ "$(pixels_changed "$window_tmp/alone.png" "$window_tmp/alone-driving.png" "$SPEED_LINE")" -gt 10 ] ||
  fail "the car did not drive without the track"
kill -0 "$app_pid" || fail "the application died without the track"
echo "topdown_race: passed"
