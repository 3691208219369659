#!/usr/bin/env bash
# Builds the web page and takes the screenshot of every scene in headless Chromium into
# docs/screenshots/web/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/web.sh" --build-only >/dev/null
/usr/bin/python3 "$root/scripts/web_screenshots.py" "${WEB_BUILD_DIR:-$root/build-web}/site" \
  "$root/docs/screenshots/web"
