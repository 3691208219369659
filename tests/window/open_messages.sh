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

start_display
# Run as root, the application gets no power to override file permissions, so that a read-only
# file is read-only to it; it stays root, and so reaches the display as every other window test.
if [ "$(id -u)" = 0 ]; then
  TESTBED_BIN_REAL="$TESTBED_BIN"
  TESTBED_BIN="$window_tmp/no-override"
  no_override="-dac_override,-dac_read_search"
  printf '#!/bin/sh\nexec setpriv --bounding-set=%s --inh-caps=%s "%s" "$@"\n' \
    "$no_override" "$no_override" "$TESTBED_BIN_REAL" >"$TESTBED_BIN"
  chmod 755 "$TESTBED_BIN"
fi
chmod 444 "$files/kept.json"
start_app "$files" "$files/good.json"
until_shown no_red_in "$HEADER_LINES" || fail "the good file shows an error"
# The panel's messages show under the scene-file controls.
find_control Hex
PANEL_MESSAGE="200x60+952+$((CONTROL_TOP + CONTROL_HEIGHT))"

type_into Path "$files/nothere.json"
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
type_into Path "$files/kept.json"
click_control "Save as"
until_shown red_in "$PANEL_MESSAGE" || fail "no refusal for a read-only file"
[ "$(cat "$files/kept.json")" = kept ] || fail "the read-only file was changed"
kill -0 "$app_pid" || fail "the application died"
echo "open_messages: passed"
