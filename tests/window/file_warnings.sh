#!/usr/bin/env bash
# The library's warnings about the running scene file in the panel: a file with a misspelt key
# and two joints the reader skips opens with "3 warnings" and the three listed under it, in the
# colour of warnings, while its note on the world's settings is no warning; a file without any
# shows none.
source "$SOURCE_DIR/tests/lib/window.sh"

WARNING_COLOUR="255,204,51"
files="$window_tmp/files"
mkdir "$files"
cat >"$files/skipjoint.json" <<EOF2
{
  "gravity": {"x": 0, "y": -10},
  "autoClearForces": false,
  "body": [
    {"type": 0, "fixture": [{"frction": 0.5, "polygon": {"vertices": {"x": [-5, 5, 5, -5], "y": [-1, -1, 0, 0]}}}]},
    {"type": 2, "position": {"x": 0, "y": 3}, "fixture": [{"density": 1, "circle": {"radius": 0.5}}]}
  ],
  "joint": [
    {"type": "revolute", "bodyA": 0, "bodyB": 7},
    {"type": "nosuch", "bodyA": 0, "bodyB": 1},
    {"type": "revolute", "bodyA": 0, "bodyB": 1}
  ]
}
EOF2
sed -e 's/"frction"/"friction"/' -e '/"bodyB": 7/d' -e '/"nosuch"/d' "$files/skipjoint.json" \
  >"$files/clean.json"

warning_lines() { grep -c ' Warning [0-9]*$' "$TESTBED_PANEL_LOG"; }

start_display
start_app "$BUILD_DIR/Testbed" "$files/skipjoint.json"
find_control Warnings
WARNINGS_TOP="$CONTROL_TOP"
find_control "Warning 3"
LIST="200x$((CONTROL_TOP + CONTROL_HEIGHT - WARNINGS_TOP))+952+$WARNINGS_TOP"
[ "$(warning_lines)" = 3 ] || fail "the panel lists $(warning_lines) warnings, not 3"
app_output | grep -q "skipjoint.json: Note: world is not set to auto clear forces" ||
  fail "no note on standard error: $(app_output)"
screenshot "$window_tmp/warnings.png"
[ "$(count_colour "$window_tmp/warnings.png" "$LIST" "$WARNING_COLOUR")" -gt 200 ] ||
  fail "the warnings are not drawn in the colour of warnings"

type_into Path "$files/clean.json"
hold_key Return 0.15
sleep 0.5
[ "$(warning_lines)" = 0 ] || fail "a file without warnings lists $(warning_lines)"
grep -q ' Warnings$' "$TESTBED_PANEL_LOG" && fail "a file without warnings shows a count"
kill -0 "$app_pid" || fail "the application died"
echo "file_warnings: passed"
