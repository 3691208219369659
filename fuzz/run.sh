#!/bin/bash
# Builds a scene-file fuzzer (the CMake target halvex_fuzz: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) in fuzz/build and runs it.
#   fuzz/run.sh SECONDS [EXTRA_CORPUS_DIR...]
# FUZZ_TARGET=halvex_differential_fuzz runs the target comparing the fast reader
# with the JsonCpp path instead.
# Every input that makes it fail is copied to tests/halvex/fuzz-regressions/.
set -euo pipefail

seconds=${1:?usage: fuzz/run.sh SECONDS [EXTRA_CORPUS_DIR...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
work=${FUZZ_WORK_DIR:-$root/fuzz/build}
target=${FUZZ_TARGET:-halvex_fuzz}
regressions=$root/tests/halvex/fuzz-regressions
mkdir -p "$work/corpus" "$work/artifacts" "$regressions"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$work/cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESTBED_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$work/cmake" --target "$target" -j "${FUZZ_BUILD_JOBS:-8}"
fuzzer="$work/cmake/fuzz/$target"

seeds=("$root/tests/halvex/data" "$regressions" "$@")
export UBSAN_OPTIONS="suppressions=$root/fuzz/ubsan.supp:halt_on_error=1:print_stacktrace=1"
status=0
"$fuzzer" -max_total_time="$seconds" -fork="${FUZZ_JOBS:-1}" -close_fd_mask=1 -max_len=65536 \
    -timeout=10 -rss_limit_mb=4096 -dict="$root/fuzz/halvex.dict" \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}" || status=$?

shopt -s nullglob
for artifact in "$work"/artifacts/*; do
    cp "$artifact" "$regressions/"
    echo "kept $(basename "$artifact") as a regression input"
done
exit $status
