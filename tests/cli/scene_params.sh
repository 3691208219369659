#!/usr/bin/env bash
# Scene parameters in the headless runner: --params lists every scene's table in the form
# "name default min max" with the shortest numbers that read back; --param sets one before the
# first frame, the default value gives the very world of a run without it, and a name the scene
# lacks or a value it does not take exits 2 with one line naming it.
source "$SOURCE_DIR/tests/lib/cli.sh"

"$run" --list >"$tmp/list" || fail "--list failed"
while IFS= read -r scene; do
  "$run" --scene "$scene" --params >"$tmp/params" 2>"$tmp/err" || fail "'$scene' --params failed"
  [ ! -s "$tmp/err" ] || fail "'$scene' --params wrote to standard error"
  [ -s "$tmp/params" ] || fail "'$scene' has no parameters"
  grep -vqE '^[a-z][A-Za-z0-9]* [^ ]+ [^ ]+ [^ ]+$' "$tmp/params" &&
    fail "'$scene' printed a line not 'name default min max': $(cat "$tmp/params")"
  # Every number is the shortest that reads back as the same float, and default lies in range.
  python3 - "$tmp/params" <<'PY' || fail "'$scene' printed numbers that are not shortest: $(cat "$tmp/params")"
import struct, sys
def f32(text): return struct.unpack('f', struct.pack('f', float(text)))[0]
for line in open(sys.argv[1]):
    name, *numbers = line.split()
    for text in numbers:
        value = f32(text)
        shortest = min((t for t in (f"{value:.{p}g}" for p in range(1, 10)) if f32(t) == value), key=len)
        assert len(text) <= len(shortest), (name, text, shortest)
    default, low, high = map(f32, numbers)
    assert low <= default <= high, name
PY
done <"$tmp/list"

"$run" --scene Buoyancy --params >"$tmp/buoyancy"
printf '%s\n' "fluidDensity 2 0.1 10" "dragFactor 0.25 0 2" "liftFactor 0.25 0 2" \
  "maxDrag 2000 0 10000" "maxLift 500 0 10000" | cmp -s - "$tmp/buoyancy" ||
  fail "Buoyancy's table: $(cat "$tmp/buoyancy")"

expect_refusal() {
  local naming="$1"
  shift
  expect_usage_error "$@" --frames 1
  grep -qF -- "$naming" "$tmp/err" || fail "'$*' did not name $naming: $(cat "$tmp/err")"
}
expect_refusal "'noSuchKnob'" --scene Buoyancy --param noSuchKnob=1
expect_refusal "'thrust'" --scene Buoyancy --param thrust=100
expect_refusal "'fluidDensity'" --scene Buoyancy --param fluidDensity=20
expect_refusal "'fluidDensity'" --scene Buoyancy --param fluidDensity=0.05
expect_refusal "'fluidDensity'" --scene Buoyancy --param fluidDensity=dense
expect_refusal "'fluidDensity'" --scene Buoyancy --param fluidDensity=nan
expect_refusal "'fluidDensity'" --scene Buoyancy --param fluidDensity=
expect_refusal "'spray'" --scene "Buoyancy - boat" --param spray=0.5
expect_refusal "'jumpTimeout'" --scene "One-way walls example" --param jumpTimeout=2.5
expect_refusal "--param" --file "$SOURCE_DIR/Testbed/Data/racetrack.json" --param topSpeed=1
expect_refusal "--scene" --params

# Range ends are taken; the default given explicitly is the world of a run without it; another
# value changes the world.
cd "$BUILD_DIR/Testbed" || fail "no $BUILD_DIR/Testbed"
"$run" --scene "Buoyancy - boat" --param thrust=0 --param thrust=2000 --param spray=0 --frames 1 ||
  fail "range ends refused"
dump() { "$run" --frames 120 --at "0:key w" --at "0:key a" --dump "$tmp/$1.json" "${@:2}" >/dev/null ||
  fail "run $1 failed"; }
dump plain --scene "Top-down car race"
dump explicit --scene "Top-down car race" --param topSpeed=300 --param waterDrag=30
dump slow --scene "Top-down car race" --param topSpeed=10
cmp -s "$tmp/plain.json" "$tmp/explicit.json" || fail "the default given explicitly changed the world"
cmp -s "$tmp/plain.json" "$tmp/slow.json" && fail "topSpeed=10 left the world as it was"
echo "scene parameters: passed"
