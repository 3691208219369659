#!/usr/bin/env bash
# The web page in headless Chromium (tests/web/browser_test.py), on the site scripts/web.sh built,
# with Debian's Python, which has the websocket and PNG modules scripts/web.sh installs; Save as's
# download is checked with the native scene-file tool.
site="${WEB_BUILD_DIR:-$SOURCE_DIR/build-web}/site"
if [ ! -f "$site/testbed.wasm" ]; then
  echo "SKIPPED: no web build in $site (scripts/web.sh --build-only makes it)"
  exit 77
fi
exec /usr/bin/python3 "$SOURCE_DIR/tests/web/browser_test.py" "$site" \
  "$BUILD_DIR/tools/scenefile/scenefile"
