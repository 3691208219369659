#!/usr/bin/env bash
# The same scene logic compiled for the web and run under node gives the same world as the native
# headless runner, byte for byte: every scene as built (its layout from rand(), the race track
# from racetrack.json, the writer's floats), and every scene over 600 frames of scripted input
# once the native run uses the web C library's single-precision trigonometry. Those functions
# (sinf, cosf, tanf, asinf, acosf, atanf, atan2f) are the one cause of difference: glibc and the
# web's musl round some results differently in the last bit, and Box2D calls sinf and cosf for
# every body at every step, so worlds part after a few frames to a few seconds without them.
set -u
web_build="${WEB_BUILD_DIR:-$SOURCE_DIR/build-web}"
node_run="$web_build/cmake/node/testbed-run.js"
native_run="$BUILD_DIR/tools/testbed-run/testbed-run"
musl=/usr/share/emscripten/system/lib/libc/musl
fail() { echo "FAIL: $*"; exit 1; }
if [ ! -f "$node_run" ]; then
  echo "SKIPPED: no web build in $web_build (scripts/web.sh --build-only makes it)"
  exit 77
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp "$SOURCE_DIR/Testbed/Data/racetrack.json" "$tmp/"
cd "$tmp" || exit 1

# The web C library's trigonometry, compiled natively, to stand in for glibc's.
trigonometry=(sinf cosf tanf sincosf asinf acosf atanf atan2f __sindf __cosdf __tandf __rem_pio2f
              __rem_pio2_large)
for name in "${trigonometry[@]}"; do
  gcc -c -O2 -w -fPIC -fno-builtin -ffp-contract=off -nostdinc -isystem "$(gcc -print-file-name=include)" \
    -I"$musl/src/include" -I"$musl/src/internal" -I/usr/share/emscripten/cache/sysroot/include \
    -I"$musl/arch/generic" "$musl/src/math/$name.c" -o "$name.o" || fail "cannot compile $name"
done
gcc -shared ./*.o -o web-trigonometry.so -lm || fail "cannot link the trigonometry"
# A sanitizer build's runtime must come first among preloaded libraries.
preload="${TESTBED_PRELOAD:+$TESTBED_PRELOAD }$tmp/web-trigonometry.so"

same_world() {
  local label="$1" with_trigonometry="$2"
  shift 2
  if [ "$with_trigonometry" = yes ]; then
    LD_PRELOAD="$preload" "$native_run" "$@" --dump native.json >native.out 2>&1
  else
    "$native_run" "$@" --dump native.json >native.out 2>&1
  fi || fail "$label: the native run failed: $(cat native.out)"
  node "$node_run" "$@" --dump web.json >web.out 2>&1 || fail "$label: the node run failed: $(cat web.out)"
  cmp -s native.json web.json || fail "$label: the worlds differ: $(diff native.json web.json | head -5)"
  cmp -s native.out web.out || fail "$label: the output differs: $(diff native.out web.out | head -5)"
}

"$native_run" --list >scenes || fail "--list failed"
[ "$(node "$node_run" --list)" = "$(cat scenes)" ] || fail "the scene lists differ"
input=(--at "0:key space" --at "5:key space" --at "30:key w" --at "30:key q" --at "40:key a"
       --at "200:keyup w" --at "300:mousedown 2 10" --at "320:mousemove 6 18" --at "340:mouseup 6 18"
       --at "400:shiftmousedown -5 30" --at "420:mouseup 0 25")
while read -r scene; do
  same_world "$scene as built" no --scene "$scene" --frames 0 --at "0:key space"
  same_world "$scene after 600 frames" yes --scene "$scene" --frames 600 "${input[@]}"
done <scenes
# A level built with the editor's actions, played and stopped, then played on.
same_world "a level built and played" yes --scene Buoyancy --frames 200 --at "1:new" \
  --at "2:bodytype static" --at "3:tool box" --at "4:mousedown -10 0" --at "5:mouseup 10 1" \
  --at "6:bodytype dynamic" --at "7:mousedown -1 4" --at "8:mouseup 1 5" --at "9:tool circle" \
  --at "10:mousedown 3 6" --at "11:mouseup 4 6" --at "12:joint revolute" \
  --at "13:mousedown 0 4.5" --at "14:mouseup 0 0.5" --at "15:undo" --at "16:redo" \
  --at "17:play" --at "80:stop" --at "81:play"
echo "node_run: passed ($(wc -l <scenes) scenes)"
