#!/usr/bin/env bash
# Every registered scene runs 600 frames of the same scripted input (its own keys, a dragged body,
# bombs, a slingshot, pause and single step); the world it leaves and the text of its last frame
# must match, byte for byte, the ones kept in scene-dumps/. After a deliberate change of a scene's
# behaviour, write them anew with: UPDATE_SCENE_DUMPS=1 bash tests/cli/scene_dumps.sh
# Each scene's own actions come from its "dumpInput" in Testbed/Tests/scenes.json. Run from any
# folder; BUILD_DIR defaults to the source folder's build/.
set -u
SOURCE_DIR="$(cd "${SOURCE_DIR:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)" || exit 1
BUILD_DIR="$(cd "${BUILD_DIR:-$SOURCE_DIR/build}" && pwd)" || exit 1
source "$SOURCE_DIR/tests/lib/cli.sh"
fixtures="$SOURCE_DIR/tests/cli/scene-dumps"

common=(--frames 600 --set drawStatistics=1 --set drawContactPoints=1
  --at "5:mousedown -10.15 1.75" --at "20:mousemove -5 10" --at "60:mouseup -5 10"
  --at "100:bomb" --at "350:key space"
  --at "450:shiftmousedown 0 25" --at "455:mousemove 2 27" --at "460:mouseup 2 27"
  --at "500:pause" --at "505:singlestep" --at "520:pause")

file_name() { echo "$1" | tr 'A-Z ' 'a-z-' | tr -cd 'a-z0-9-' | tr -s '-'; }

"$run" --list >"$tmp/list" || fail "--list failed"
# The race reads its track from the working directory.
cd "$BUILD_DIR/Testbed" || fail "no $BUILD_DIR/Testbed"
while IFS= read -r scene; do
  args=("${common[@]}")
  own="$(python3 "$SOURCE_DIR/tests/web/scene_list.py" dump-input "$scene")" ||
    fail "no dump input for '$scene'"
  while IFS= read -r action; do
    [ -z "$action" ] || args+=(--at "$action")
  done <<<"$own"
  name="$(file_name "$scene")"
  "$run" --scene "$scene" "${args[@]}" --dump "$tmp/$name.json" --text >"$tmp/$name.txt" ||
    fail "'$scene' did not run"
  if [ -n "${UPDATE_SCENE_DUMPS:-}" ]; then
    cp "$tmp/$name.json" "$tmp/$name.txt" "$fixtures/"
    continue
  fi
  for kind in json txt; do
    [ -f "$fixtures/$name.$kind" ] || fail "no fixture $name.$kind"
    cmp -s "$fixtures/$name.$kind" "$tmp/$name.$kind" ||
      fail "'$scene' left a different $kind: $(diff "$fixtures/$name.$kind" "$tmp/$name.$kind" | head -n 8)"
  done
done <"$tmp/list"
echo "scene dumps: passed"
