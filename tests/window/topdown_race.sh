#!/usr/bin/env bash
# The top-down car race in the real window: the track loads from racetrack.json, w drives the
# car (the view scrolls and the speed text changes), switching away and back puts the car back
# at the start of a freshly loaded track, and without the file the car still drives.
source "$SOURCE_DIR/tests/lib/window.sh"

row="$(grep -o '^ *{"[^"]*", ' "$SOURCE_DIR/Testbed/Tests/TestEntries.cpp" |
  sed 's/^ *{"\([^"]*\)".*/\1/' | grep -nx "Top-down car race" | cut -d: -f1)"
[ -n "$row" ] || fail "the race is not registered"
SPEED_LINE="200x13+0+35"
LOADED="Note: world is set to use warm starting."

hold_key() {
  xdotool keydown --window "$WINDOW" "$1" 2>/dev/null
  sleep "$2"
  xdotool keyup --window "$WINDOW" "$1" 2>/dev/null
}

loads() { app_output | grep -c "^$LOADED\$"; }

# Starts the application in folder $1, its output line-buffered so that the loader's messages
# can be read while it runs.
start_in() {
  (cd "$1" && exec "$TESTBED_BIN") >"$window_tmp/app.log" 2>&1 &
  app_pid=$!
  WINDOW=""
  for _ in $(seq 200); do
    WINDOW="$(xdotool search --name '^Box2D Version' 2>/dev/null | head -n1)"
    [ -n "$WINDOW" ] && break
    sleep 0.05
  done
  [ -n "$WINDOW" ] || fail "the application window did not appear"
  sleep 0.5
}

start_display
start_in "$BUILD_DIR/Testbed"
select_scene "$((row - 1))"
sleep 1.5
[ "$(loads)" = 1 ] || fail "the track was loaded $(loads) times, expected once: $(app_output)"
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
[ "$(loads)" = 2 ] || fail "coming back did not load the track again"
screenshot "$window_tmp/back.png"
changed="$(pixels_changed "$window_tmp/start.png" "$window_tmp/back.png" "$SCENE_REGION")"
[ "$changed" -lt 3000 ] || fail "after coming back the scene differs from the start in $changed pixels"
kill -0 "$app_pid" || fail "the application died"

# Without the track file the loader says so and the car drives alone.
kill "$app_pid"
wait "$app_pid" 2>/dev/null
empty="$window_tmp/empty"
mkdir "$empty"
start_in "$empty"
select_scene "$((row - 1))"
sleep 1
app_output | grep -qx "Could not open file racetrack.json for reading" ||
  fail "no message about the missing file: $(app_output)"
screenshot "$window_tmp/alone.png"
hold_key w 0.5
screenshot "$window_tmp/alone-driving.png"
[ "$(pixels_changed "$window_tmp/alone.png" "$window_tmp/alone-driving.png" "$SPEED_LINE")" -gt 10 ] ||
  fail "the car did not drive without the track"
kill -0 "$app_pid" || fail "the application died without the track"
echo "topdown_race: passed"
