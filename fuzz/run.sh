#!/bin/bash
# Builds the scene-file fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) straight from the library sources and runs it.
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

clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -fsanitize-recover=pointer-overflow \
    -I"$root/Testbed/Framework/Halvex" -I"$root/Testbed/Framework/Halvex/internal" $(pkg-config --cflags jsoncpp) \
    "$root/fuzz/$target.cpp" "$root"/Testbed/Framework/Halvex/*.cpp \
    -lbox2d $(pkg-config --libs jsoncpp) -o "$work/$target"

seeds=("$root/tests/halvex/data" "$regressions" "$@")
export UBSAN_OPTIONS="suppressions=$root/fuzz/ubsan.supp:halt_on_error=1:print_stacktrace=1"
status=0
"$work/$target" -max_total_time="$seconds" -fork="${FUZZ_JOBS:-1}" -close_fd_mask=1 -max_len=65536 \
    -timeout=10 -rss_limit_mb=4096 -dict="$root/fuzz/halvex.dict" \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}" || status=$?

shopt -s nullglob
for artifact in "$work"/artifacts/*; do
    cp "$artifact" "$regressions/"
    echo "kept $(basename "$artifact") as a regression input"
done
exit $status
