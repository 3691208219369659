#!/usr/bin/env bash
# The web build's own tools on fixtures: the deb-src form of an apt configuration's sources
# (one-line lists, deb822 files, files apt does not read left out, the machine's files untouched)
# and the page's link preview, written with the site's address escaped for HTML or left out;
# the build script's usage errors, given before it installs or builds anything.
set -u
fail() { echo "FAIL: $*"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/etc/parts"
cat >"$work/etc/list" <<'LIST'
# the main archive
deb http://archive.invalid/debian bookworm main
deb [signed-by=/usr/share/keyrings/k.gpg] http://archive.invalid/extra bookworm main
deb-src http://archive.invalid/debian bookworm main
LIST
echo "deb	http://archive.invalid/tabbed bookworm main" >"$work/etc/parts/tabbed.list"
echo "deb http://archive.invalid/off bookworm main" >"$work/etc/parts/off.list.disabled"
cat >"$work/etc/parts/debian.sources" <<'SOURCES'
Types: deb
URIs: http://archive.invalid/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://archive.invalid/sources-only
Suites: bookworm
Components: main
SOURCES
cp -r "$work/etc" "$work/etc-before"
echo "Dir::Etc::sourcelist \"$work/etc/list\"; Dir::Etc::sourceparts \"$work/etc/parts\";" \
  >"$work/apt.conf"
APT_CONFIG="$work/apt.conf" "$SOURCE_DIR/scripts/apt-source-lists.sh" "$work/out" ||
  fail "apt-source-lists.sh failed"
expected_list="deb-src http://archive.invalid/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/k.gpg] http://archive.invalid/extra bookworm main"
[ "$(cat "$work/out/sources.list")" = "$expected_list" ] ||
  fail "the one-line list became: $(cat "$work/out/sources.list")"
[ "$(cat "$work/out/sources.list.d/tabbed.list")" = \
  "deb-src	http://archive.invalid/tabbed bookworm main" ] || fail "a tab-separated line was lost"
[ ! -e "$work/out/sources.list.d/off.list.disabled" ] || fail "a file apt does not read was taken"
expected_sources="Types: deb-src
URIs: http://archive.invalid/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
[ "$(cat "$work/out/sources.list.d/debian.sources")" = "$expected_sources" ] ||
  fail "the deb822 file became: $(cat "$work/out/sources.list.d/debian.sources")"
diff -r "$work/etc-before" "$work/etc" >/dev/null || fail "the configuration's files changed"

page="$SOURCE_DIR/web/index.html"
cmake -DINPUT="$page" -DOUTPUT="$work/site.html" '-DSITE_URL=https://example.invalid/a&b"c//' \
  -P "$SOURCE_DIR/web/PagePreview.cmake" || fail "PagePreview.cmake failed"
grep -qF '<meta property="og:image" content="https://example.invalid/a&amp;b&quot;c/poster.png">' \
  "$work/site.html" || fail "no escaped preview image: $(grep og: "$work/site.html")"
cmake -DINPUT="$page" -DOUTPUT="$work/plain.html" -DSITE_URL= -P "$SOURCE_DIR/web/PagePreview.cmake"
! grep -q 'og:image\|link preview' "$work/plain.html" || fail "a preview image with no address"
for tag in 'name="description"' 'property="og:title"' 'property="og:description"'; do
  grep -q "$tag" "$work/plain.html" || fail "the page has no $tag"
done
for args in "--port" "--build-only --site-url" "--colour blue"; do
  # shellcheck disable=SC2086 # each case is a list of words
  WEB_BUILD_DIR="$work/web" "$SOURCE_DIR/scripts/web.sh" $args 2>"$work/usage" >/dev/null
  status=$?
  [ "$status" -eq 2 ] || fail "web.sh $args exited with $status"
  [ "$(wc -l <"$work/usage")" -eq 1 ] && grep -q '^usage: scripts/web.sh ' "$work/usage" ||
    fail "web.sh $args said: $(cat "$work/usage")"
  [ ! -e "$work/web" ] || fail "web.sh $args started a build"
done
echo "web site tools: passed"
