#!/usr/bin/env bash
# A scene file whose path is not ASCII: the title and the header line draw every character the
# font has (the e acute) and each other one (the kanji) as one hollow box in its own cell, and the
# panel's scene list draws the kanji as a box too, not as a '?'.
source "$SOURCE_DIR/tests/lib/window.sh"
start_display

folder="$window_tmp/ünï 漢字"
mkdir -p "$folder"
printf '{"body": [{"type": 0, "fixture": [{"polygon": {"vertices": {"x": [-2, 2, 2, -2], "y": [-2, -2, 2, 2]}}}]}]}' \
  >"$folder/niveau é 漢.json"
start_app "$folder" "$folder/niveau é 漢.json"
screenshot "$window_tmp/shot.png"

# Text pixels in cell K of the title, "niveau é 漢.json": 8-pixel cells from x = 4 (5 pixels
# scaled by the viewport's share of the window), rows 4 to 17 around the baseline at 15.
cell() { count_colour "$window_tmp/shot.png" "8x14+$((4 + 8 * $1))+4" "$TEXT_COLOUR"; }
[ "$(cell 7)" -gt 8 ] || fail "no e acute in cell 7 of the title"
[ "$(cell 8)" = 0 ] || fail "cell 8 of the title is not the space after the e acute"
[ "$(cell 9)" -ge 20 ] || fail "no box for the kanji in cell 9 of the title"
[ "$(cell 14)" -gt 0 ] && [ "$(cell 15)" = 0 ] || fail "the title is not 15 characters long"
header="$(count_colour "$window_tmp/shot.png" "8x14+76+19" "$TEXT_COLOUR")"
[ "$header" = "$(cell 9)" ] || fail "the header line draws the kanji unlike the title"

# The scene list shows the file's name; the kanji is the tenth character, a 5 x 9 box.
white="255,255,255"
for column in 1027 1031; do
  [ "$(count_colour "$window_tmp/shot.png" "1x9+$column+29" "$white")" = 9 ] ||
    fail "no box side at x = $column in the panel's scene list"
done
echo "non_ascii: passed"
