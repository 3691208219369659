#!/usr/bin/env bash
# The panel's scene list opens with every registered scene in view: choosing the last row
# with one click runs the last scene, with no scrolling.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display
export TESTBED_FRAME_LOG="$window_tmp/frames.log"
start_app

scenes="$("$BUILD_DIR/tools/testbed-run/testbed-run" --list | wc -l)"
read -r row_x row_y <<<"$SCENE_LIST_FIRST_ROW"
click_at $SCENE_LIST_BOX
sleep 0.4
click_at "$row_x" "$((row_y + (scenes - 1) * SCENE_LIST_ROW_HEIGHT))"
sleep 0.4
row="$(tail -n1 "$TESTBED_FRAME_LOG" | cut -d' ' -f2)"
[ "$row" = "$((scenes - 1))" ] || fail "the list's last row ran scene row $row, not $((scenes - 1))"
echo "scene_list: passed"
