#!/usr/bin/env bash
# Every scene in turn, 200 rounds of 300 frames each of seeded random keys, clicks, drags,
# shift-drags, wheel turns, bombs and panel changes, in one process: no sanitizer report, no
# leak at exit, and resident memory flat from round 10 to round 200: within 512 kB in the plain
# build. The sanitizer build keeps freed memory in a 16 MB quarantine and records every new
# allocation stack, which swing and creep its resident size by up to ~12 MB with no growth of
# ours, so there the margin is 16 MB (a world kept per scene turn would still exceed it tenfold).
source "$SOURCE_DIR/tests/lib/cli.sh"

expect_usage_error --soak 0 --frames 10
expect_usage_error --soak 2 --frames 10 --scene Buoyancy
expect_usage_error --soak 2 --frames 10 --rss-margin-kb -1

if grep -q '^TESTBED_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  margin_kb=16384
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"
else
  margin_kb=512
fi

# The race reads its track from the folder that holds the data files.
cd "$BUILD_DIR/Testbed" || fail "no $BUILD_DIR/Testbed"
"$run" --soak 200 --frames 300 --seed 20261222 --rss-margin-kb "$margin_kb" >"$tmp/log" 2>&1
status=$?
grep -E '^round (1|10|100|200):|^resident growth' "$tmp/log"
if [ "$status" != 0 ]; then
  grep -v '^round ' "$tmp/log" | tail -n 60
  fail "the soak exited with status $status"
fi
grep -q '^round 200: ' "$tmp/log" || fail "the soak did not reach round 200"
echo "soak: passed"
