#!/bin/bash
# Builds the scene-file fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) straight from the library sources and runs it.
#   fuzz/run.sh SECONDS [EXTRA_CORPUS_DIR...]      (FUZZ_JOBS=N runs N jobs at once)
# FUZZ_TARGET=halvex_differential_fuzz runs the target comparing the fast reader
# with the JsonCpp path instead.
# The run goes on past findings; every input that made it fail is copied to
# tests/halvex/fuzz-regressions/, and the run fails when there was any.
set -euo pipefail

seconds=${1:?usage: fuzz/run.sh SECONDS [EXTRA_CORPUS_DIR...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
work=${FUZZ_WORK_DIR:-$root/fuzz/build}
jobs=${FUZZ_JOBS:-1}
target=${FUZZ_TARGET:-halvex_fuzz}
regressions=$root/tests/halvex/fuzz-regressions
mkdir -p "$work/corpus" "$work/artifacts" "$regressions"

clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -fsanitize-recover=pointer-overflow \
    -I"$root/Testbed/Framework/Halvex" -I"$root/Testbed/Framework/Halvex/internal" $(pkg-config --cflags jsoncpp) \
    "$root/fuzz/$target.cpp" "$root"/Testbed/Framework/Halvex/*.cpp \
    -lbox2d $(pkg-config --libs jsoncpp) -o "$work/$target"

seeds=("$root/tests/halvex/data" "$regressions" "$@")
export UBSAN_OPTIONS="suppressions=$root/fuzz/ubsan.supp:halt_on_error=1:print_stacktrace=1"
log="$work/last-run.log"
status=0
"$work/$target" -max_total_time="$seconds" -fork="$jobs" -ignore_crashes=1 -close_fd_mask=1 \
    -max_len=65536 -timeout=10 -rss_limit_mb=4096 -dict="$root/fuzz/halvex.dict" \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}" 2>&1 | tee "$log" || status=$?

shopt -s nullglob
findings=0
for artifact in "$work"/artifacts/*; do
    cp "$artifact" "$regressions/"
    echo "kept $(basename "$artifact") as a regression input"
    findings=$((findings + 1))
done
executions=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
echo "fuzzed ${seconds} s with ${jobs} jobs: ${executions:-0} executions, ${findings} findings"
[ "$findings" -eq 0 ] || status=1
exit $status
