#!/usr/bin/env bash
# The level editor and shared links on the web page in headless Chromium
# (tests/web/level_editor_test.py).
site="${WEB_BUILD_DIR:-$SOURCE_DIR/build-web}/site"
if [ ! -f "$site/testbed.wasm" ]; then
  echo "SKIPPED: no web build in $site (scripts/web.sh --build-only makes it)"
  exit 77
fi
exec /usr/bin/python3 "$SOURCE_DIR/tests/web/level_editor_test.py" "$site"
