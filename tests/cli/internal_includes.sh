#!/bin/bash
# Nothing outside the scene-file library, its tests and its fuzzers includes a header of the
# library's internal/ folder: the check passes on this tree and stops on a tree where a scene
# includes one, by its bare name or by its path.
set -u
check="$SOURCE_DIR/cmake/CheckInternalIncludes.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$(cmake -DROOT="$SOURCE_DIR" -P "$check" 2>&1) || fail "this tree should pass: $out"

mkdir -p "$work/Testbed/Framework/Halvex/internal" "$work/Testbed/Tests" "$work/tests/halvex"
touch "$work/Testbed/Framework/Halvex/internal/HalvexCompat.h"
for include in '"HalvexCompat.h"' '"Framework/Halvex/internal/HalvexCompat.h"' '<HalvexCompat.h>'; do
    printf '#include "Halvex.h"\n  #  include %s\n' "$include" > "$work/Testbed/Tests/scene.cpp"
    out=$(cmake -DROOT="$work" -P "$check" 2>&1) && fail "$include in a scene should be caught"
    echo "$out" | grep -q "Testbed/Tests/scene.cpp: includes a header of" ||
        fail "the message should name the scene for $include: $out"
done

mv "$work/Testbed/Tests/scene.cpp" "$work/tests/halvex/SceneTest.cpp"
printf '#include "HalvexCompatible.h"\n' > "$work/Testbed/Tests/scene.cpp"
out=$(cmake -DROOT="$work" -P "$check" 2>&1) ||
    fail "the library's tests may include internals, and a longer name is not one: $out"
echo "PASS"
