#!/usr/bin/env bash
# The web page on every screen in headless Chromium (tests/web/screens_test.py), on the site
# scripts/web.sh built.
site="${WEB_BUILD_DIR:-$SOURCE_DIR/build-web}/site"
if [ ! -f "$site/testbed.wasm" ]; then
  echo "SKIPPED: no web build in $site (scripts/web.sh --build-only makes it)"
  exit 77
fi
exec /usr/bin/python3 "$SOURCE_DIR/tests/web/screens_test.py" "$site"
