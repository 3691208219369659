#!/usr/bin/env bash
# A heavy world on the web page in headless Chromium (tests/web/heavy_world_test.py); the world
# is a heap the native build's level generator writes.
site="${WEB_BUILD_DIR:-$SOURCE_DIR/build-web}/site"
if [ ! -f "$site/testbed.wasm" ]; then
  echo "SKIPPED: no web build in $site (scripts/web.sh --build-only makes it)"
  exit 77
fi
heap="$(mktemp --suffix=.json)"
trap 'rm -f "$heap"' EXIT
"$BUILD_DIR/bench/window/pile_generator" --heap 1300 "$heap" || exit 1
/usr/bin/python3 "$SOURCE_DIR/tests/web/heavy_world_test.py" "$site" "$heap"
