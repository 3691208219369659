#!/usr/bin/env bash
# Every registered scene runs 600 frames of the same scripted input (its own keys, a dragged body,
# bombs, a slingshot, pause and single step); the world it leaves and the text of its last frame
# must match, byte for byte, the ones kept in scene-dumps/. After a deliberate change of a scene's
# behaviour, write them anew with: UPDATE_SCENE_DUMPS=1 bash tests/cli/scene_dumps.sh
set -u
run="$BUILD_DIR/tools/testbed-run/testbed-run"
fixtures="$SOURCE_DIR/tests/cli/scene-dumps"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY
fail() { echo "FAIL: $*"; exit 1; }

common=(--frames 600 --set drawStatistics=1 --set drawContactPoints=1
  --at "5:mousedown -10.15 1.75" --at "20:mousemove -5 10" --at "60:mouseup -5 10"
  --at "100:bomb" --at "350:key space"
  --at "450:shiftmousedown 0 25" --at "455:mousemove 2 27" --at "460:mouseup 2 27"
  --at "500:pause" --at "505:singlestep" --at "520:pause")

scene_input() {
  case "$1" in
  "Buoyancy - boat") echo "30:key a|400:keyup a" ;;
  "One-way walls example")
    echo "10:key d|50:key w|80:keyup w|200:keyup d|250:key a|300:key w|320:keyup w|400:keyup a" ;;
  "Top-down car race")
    echo "0:key w|100:key a|200:keyup a|250:key d|300:keyup d|400:keyup w|420:key s|500:keyup s" ;;
  "Hovercar suspension")
    echo "50:key d|200:keyup d|220:key w|260:keyup w|300:key a|400:keyup a" ;;
  "Sticky projectiles")
    echo "20:key q|30:key a|100:key q|150:key m|200:key q|250:key w|300:key q|350:key s|400:key q" ;;
  "Trajectories")
    echo "10:key a|50:key q|80:key d|120:key m|300:key w|310:key f|320:key d|330:key s|340:key q" ;;
  "Conveyor belts")
    echo "10:key q|50:key d|100:keyup q|120:key w|150:key e|250:keyup e|300:keyup d|320:key a|400:keyup a" ;;
  esac
}

file_name() { echo "$1" | tr 'A-Z ' 'a-z-' | tr -cd 'a-z0-9-' | tr -s '-'; }

"$run" --list >"$tmp/list" || fail "--list failed"
# The race reads its track from the working directory.
cd "$BUILD_DIR/Testbed" || fail "no $BUILD_DIR/Testbed"
while IFS= read -r scene; do
  args=("${common[@]}")
  IFS='|' read -ra own <<<"$(scene_input "$scene")"
  for action in "${own[@]}"; do args+=(--at "$action"); done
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
