#!/bin/bash
# scenefile convert: rewrites a file in the other float mode; the world stays the same.
set -u
tool="$BUILD_DIR/tools/scenefile/scenefile"
data="$SOURCE_DIR/tests/halvex/data"
[ -x "$tool" ] || { echo "scenefile not built"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$tool" convert --decimal "$data/worked_example_hex.json" "$work/decimal.json" ||
    fail "convert to decimal failed"
grep -q '"y" : -10' "$work/decimal.json" || fail "gravity not decimal: $(cat "$work/decimal.json")"
grep -q '[0-9A-F]\{8\}"' "$work/decimal.json" && fail "hex strings left in the decimal file"
grep -q '"type" : 2 //dynamic' "$work/decimal.json" || fail "type comment missing"

"$tool" convert --hex "$work/decimal.json" "$work/hex.json" || fail "convert back to hex failed"
grep -q '"C1200000"' "$work/hex.json" || fail "gravity not hex"
# Two loads put the bodies back in their first order.
cmp -s <(tr -d ' \n' < "$data/worked_example_hex.json") <(tr -d ' \n' < "$work/hex.json") ||
    fail "hex -> decimal -> hex changed the document"

"$tool" convert --hex "$data/every_kind_decimal.json" "$work/every.json" || fail "every kind"
[ "$("$tool" check "$work/every.json")" = "$work/every.json: 7 bodies, 10 fixtures, 12 joints" ] ||
    fail "converted file does not load the same world"

# Standard output and pipes are written directly.
"$tool" convert --decimal "$data/worked_example_hex.json" /dev/stdout > "$work/stdout.json" ||
    fail "convert to /dev/stdout failed"
cmp -s "$work/stdout.json" "$work/decimal.json" || fail "/dev/stdout got another document"
"$tool" convert --decimal "$data/worked_example_hex.json" /dev/stdout | cmp -s - "$work/decimal.json" ||
    fail "convert into a pipe failed"

echo "keep me" > "$work/target.json"
printf '{"body": [ {"type": 7} ]}' > "$work/bad.json"
"$tool" convert --decimal "$work/bad.json" "$work/target.json" > "$work/out" && fail "bad input converted"
[ "$(cat "$work/target.json")" = "keep me" ] || fail "a failed convert touched the output"
"$tool" convert --hex --decimal "$data/worked_example_hex.json" "$work/x.json" > /dev/null 2>&1 &&
    fail "--hex together with --decimal should be a usage error"
"$tool" convert "$data/worked_example_hex.json" "$work/x.json" > /dev/null 2>&1 &&
    fail "a float mode is required"
"$tool" convert --hex "$data/worked_example_hex.json" "$work/no-such-folder/x.json" > "$work/out" 2>&1 &&
    fail "an unwritable output converted"
grep -qF "Could not open file $work/no-such-folder/x.json for writing" "$work/out" ||
    fail "an unwritable output gave no message: $(cat "$work/out")"
echo "scenefile convert: ok"
