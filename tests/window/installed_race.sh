#!/usr/bin/env bash
# The installed application started from the root folder: `cmake --install` into a temporary
# prefix, then PREFIX/bin/testbed, run in /, finds its race track in PREFIX/share/testbed and
# loads it (a working directory without the file used to leave the race without a track), and
# the installed testbed-run does the same.
source "$SOURCE_DIR/tests/lib/window.sh"
source "$SOURCE_DIR/tests/lib/installed.sh"

prefix="$window_tmp/prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$window_tmp/install.log" 2>&1 ||
  fail "install failed: $(cat "$window_tmp/install.log")"
row="$(scene_row "$RACE")"
[ -n "$row" ] || fail "the race is not registered"

TESTBED_BIN="$prefix/bin/testbed"
start_display
start_app /
select_scene "$row"
sleep 1.5
! app_output | grep -q "Could not open" || fail "the installed application missed a file: $(app_output)"
kill -0 "$app_pid" || fail "the installed application died"

check_race_from_anywhere "$prefix"
echo "installed_race: passed"
