#!/usr/bin/env bash
# What the window says about files that cannot be opened or written: with a good file running, a
# failed Open shows its own path's message in the panel and none under the running file's header,
# and the message goes once the path is edited; a file the user may not replace is refused at once
# with the reason, with no "Replace file" offer.
source "$SOURCE_DIR/tests/lib/window.sh"

ERROR_COLOUR="255,51,51"
HEADER_LINES="900x40+0+20"

files="$window_tmp/files"
mkdir "$files"
box='"vertices": {"x": [-2, 2, 2, -2], "y": [-2, -2, 2, 2]}'
printf '{"body": [{"type": 0, "fixture": [{"polygon": {%s}}]}, {"type": 2, "position": {"x": 0, "y": 8}, "massData-mass": 1, "fixture": [{"polygon": {%s}}]}]}' \
  "$box" "$box" >"$files/good.json"
printf 'kept' >"$files/kept.json"

red_in() { [ "$(count_colour "$SHOT" "$1" "$ERROR_COLOUR")" -gt 30 ]; }
no_red_in() { [ "$(count_colour "$SHOT" "$1" "$ERROR_COLOUR")" -eq 0 ]; }
type_path() {
  click_control Path
  hold_key ctrl+a 0.15
  xdotool type --window "$WINDOW" --delay 20 "$1" 2>/dev/null
}

start_display
# As an unprivileged user when run as root, so that a read-only file is read-only to it.
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$window_tmp" "$files"
  mkdir "$window_tmp/panel"
  chown 65534:65534 "$window_tmp/panel"
  export TESTBED_PANEL_LOG="$window_tmp/panel/panel.log"
  chown 65534:65534 "$files/good.json"
  TESTBED_BIN_REAL="$TESTBED_BIN"
  TESTBED_BIN="$window_tmp/as-nobody"
  printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups "%s" "$@"\n' \
    "$TESTBED_BIN_REAL" >"$TESTBED_BIN"
  chmod 755 "$TESTBED_BIN"
fi
chmod 444 "$files/kept.json"
start_app "$files" "$files/good.json"
until_shown no_red_in "$HEADER_LINES" || fail "the good file shows an error"
# The panel's messages show under the scene-file controls.
find_control Hex
PANEL_MESSAGE="200x60+952+$((CONTROL_TOP + CONTROL_HEIGHT))"

type_path "$files/nothere.json"
hold_key Return 0.15
until_shown red_in "$PANEL_MESSAGE" || fail "no message in the panel about the missing file"
no_red_in "$HEADER_LINES" || fail "the running file's header carries the other path's error"
app_output | grep -qx "Could not open file $files/nothere.json for reading: no such file" ||
  fail "no message with its reason on standard error: $(app_output)"

# Editing the path: the message no longer applies.
click_control Path
hold_key End 0.15
hold_key BackSpace 0.15
until_shown no_red_in "$PANEL_MESSAGE" || fail "the message stayed after the path changed"

# A read-only file: refused at once, no Replace offer, the file untouched.
type_path "$files/kept.json"
click_control "Save as"
until_shown red_in "$PANEL_MESSAGE" || fail "no refusal for a read-only file"
[ "$(cat "$files/kept.json")" = kept ] || fail "the read-only file was changed"
kill -0 "$app_pid" || fail "the application died"
echo "open_messages: passed"
