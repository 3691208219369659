#!/usr/bin/env bash
# testbed-run --png against the real window: the same scene and frame (paused at the start, so
# that the window draws it again and again) as a 952 x 720 picture, the size of the window's
# scene viewport beside the panel. Below the text lines, whose font (the web page's, not GLUT's)
# and places (the window's text lands scaled by the viewport's share of the window's width)
# differ, no pixel is more than one level off the window's (translucent fills that overlap round
# differently in a window's pixel format); over the whole viewport at most 1 % of the pixels
# differ by more than 16 levels.
source "$SOURCE_DIR/tests/lib/window.sh"
TEXT_ROWS=75
# With no window manager the window stands a border's width up and left of the screen's origin:
# its pixel (1, 1) is the screen's (0, 0).
VIEWPORT_ON_SCREEN="951x719+0+0"
VIEWPORT_IN_PICTURE="951x719+1+1"
BELOW_TEXT_ON_SCREEN="951x$((719 - TEXT_ROWS))+0+$TEXT_ROWS"
BELOW_TEXT_IN_PICTURE="951x$((719 - TEXT_ROWS))+1+$((TEXT_ROWS + 1))"

# Pixels of region R1 of image A and R2 of image B whose channels differ by more than N levels.
differ_by_more() {
  convert "$1" -crop "$2" +repage "$window_tmp/crop-a.png"
  convert "$3" -crop "$4" +repage "$window_tmp/crop-b.png"
  convert "$window_tmp/crop-a.png" "$window_tmp/crop-b.png" -compose difference -composite \
    -separate -evaluate-sequence Max -threshold "$(awk "BEGIN { print 100 * ($5 + 0.5) / 255 }")%" \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}

start_display
for scene in "Buoyancy" "Conveyor belts" "Hovercar suspension"; do
  picture="$window_tmp/picture.png"
  (cd "$BUILD_DIR/Testbed" && unset DISPLAY &&
    "$BUILD_DIR/tools/testbed-run/testbed-run" --scene "$scene" --set pause=1 --png "$picture" \
      --size 952x720) || fail "$scene: testbed-run --png failed"
  [ "$(identify -format %wx%h "$picture")" = 952x720 ] || fail "$scene: the picture is not 952x720"
  start_app "$BUILD_DIR/Testbed" --scene "$scene" --paused
  sleep 1
  screenshot "$window_tmp/window.png"
  kill "$app_pid"
  wait_exit >/dev/null

  below="$(differ_by_more "$window_tmp/window.png" "$BELOW_TEXT_ON_SCREEN" "$picture" \
    "$BELOW_TEXT_IN_PICTURE" 1)"
  [ "$below" = 0 ] || fail "$scene: $below pixels below the text differ from the window's"
  whole="$(differ_by_more "$window_tmp/window.png" "$VIEWPORT_ON_SCREEN" "$picture" \
    "$VIEWPORT_IN_PICTURE" 16)"
  [ "$whole" -le $((951 * 719 / 100)) ] ||
    fail "$scene: $whole pixels of the viewport differ from the window's by more than 16 levels"
  drawn="$(convert "$picture" -crop "$BELOW_TEXT_IN_PICTURE" +repage -fill white +opaque black \
    -format "%[fx:int(mean*w*h)]" info:)"
  [ "$drawn" -gt 1000 ] || fail "$scene: the picture shows almost nothing ($drawn pixels)"
  echo "$scene: below the text within a level; $whole pixels of the viewport off by more than 16"
done
echo "picture: passed"
