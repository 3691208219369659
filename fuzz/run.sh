#!/bin/bash
# Builds a scene-file fuzzer (the CMake target halvex_fuzz: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) in fuzz/build and runs it.
#   fuzz/run.sh SECONDS [EXTRA_CORPUS_DIR...]      (FUZZ_JOBS=N runs N jobs at once)
# The fuzzer starts from the library's test documents, the kept regression inputs and
# FUZZ_GENERATED_SEEDS (100) random worlds of every kind in both spellings.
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

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$work/cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESTBED_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$work/cmake" --target "$target" halvex_fuzz_seeds -j "${FUZZ_BUILD_JOBS:-8}"
fuzzer="$work/cmake/fuzz/$target"

# Random worlds of every shape and joint kind, from the generator the library's tests use.
generated="$work/generated-seeds"
rm -rf "$generated"
mkdir -p "$generated"
"$work/cmake/fuzz/halvex_fuzz_seeds" "$generated" "${FUZZ_GENERATED_SEEDS:-100}"

seeds=("$root/tests/halvex/data" "$regressions" "$generated" "$@")
export UBSAN_OPTIONS="suppressions=$root/fuzz/ubsan.supp:halt_on_error=1:print_stacktrace=1"
log="$work/last-run.log"
status=0
"$fuzzer" -max_total_time="$seconds" -fork="$jobs" -ignore_crashes=1 -close_fd_mask=1 \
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
