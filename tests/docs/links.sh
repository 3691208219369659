#!/usr/bin/env bash
# Every relative link and image of the project's Markdown files resolves: the file exists and
# the heading an anchor names is there. The checker is first shown a broken file, a broken
# heading and links it must leave alone.
set -u
fail() { echo "FAIL: $*"; exit 1; }
check="$SOURCE_DIR/tests/docs/doc_links.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/docs"
printf '# Top\n\n## A `code` heading (two)\n' >"$work/docs/guide.md"
cat >"$work/README.md" <<'DOC'
# Fixture

[good](docs/guide.md) [heading](docs/guide.md#a-code-heading-two) [here](#fixture)
[web](https://example.org/x) `[not a link](missing.md)`

    [in a code block](missing.md)

[gone](docs/missing.md) and [wrong heading](docs/guide.md#nothing)
DOC
out=$(python3 "$check" "$work")
[ $? -eq 1 ] || fail "broken links must fail the check: $out"
expected="README.md:8: docs/missing.md: no such file
README.md:8: docs/guide.md#nothing: no such heading"
[ "$out" = "$expected" ] || fail "expected exactly the two broken links, got: $out"

out=$(python3 "$check" "$SOURCE_DIR") || fail "broken links in the project's documents:
$out"
echo "links: passed"
