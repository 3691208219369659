#!/usr/bin/env bash
# testbed-run --trace: one CSV row per step for each body of the names asked for, the scene's own
# names and a scene file's; the car's speed rises while it accelerates; paused frames add no rows;
# bodies sharing a name are told apart by their index; bad options and names are refused.
source "$SOURCE_DIR/tests/lib/cli.sh"

# Checks a trace with a short Python program that reads it as rows of named columns.
check_trace() {
  python3 - "$@" <<'EOF' || exit 1
import csv, sys
path, program = sys.argv[1], sys.argv[2]
with open(path, newline="") as f:
    rows = list(csv.DictReader(f))
def fail(message):
    print("FAIL: %s: %s" % (path, message))
    sys.exit(1)
exec(program)
EOF
}

# The race: the car accelerates from frame 10 to 70 and is paused for frames 100 to 129, with
# its four tires beside it.
(cd "$BUILD_DIR/Testbed" && "$run" --scene "Top-down car race" --frames 160 --at "10:key w" \
  --at "70:keyup w" --at 100:pause --at 130:pause --trace "$tmp/race.csv" --trace-body car \
  --trace-body tire --trace-body car) || fail "the race's trace failed"
[ "$(head -n1 "$tmp/race.csv")" = \
  "step,time,body,index,x,y,angle,vx,vy,angular_velocity,speed,kinetic_energy" ] ||
  fail "unexpected header: $(head -n1 "$tmp/race.csv")"
check_trace "$tmp/race.csv" '
steps = 160 - 30
car = [r for r in rows if r["body"] == "car"]
tires = [r for r in rows if r["body"] == "tire"]
if len(car) != steps or len(tires) != 4 * steps:
    fail("%d car and %d tire rows for %d steps" % (len(car), len(tires), steps))
if [int(r["step"]) for r in car] != list(range(1, steps + 1)):
    fail("the steps are not 1 to %d, one row each" % steps)
if sorted({r["index"] for r in tires}) != ["0", "1", "2", "3"] or any(r["index"] != "0" for r in car):
    fail("the tires are not told apart by index 0 to 3")
for r in car:
    if abs(float(r["time"]) - int(r["step"]) / 60) > 1e-5:
        fail("step %s at %s s, not steps / 60 Hz" % (r["step"], r["time"]))
speed = [float(r["speed"]) for r in car]
# The throttle is held from the step of frame 10, the car at rest before it.
rising = speed[10:60]
if speed[9] != 0 or any(b <= a for a, b in zip(rising, rising[1:])):
    fail("the speed does not rise while the car accelerates: %s" % rising)
for r in car:
    v = (float(r["vx"]) ** 2 + float(r["vy"]) ** 2) ** 0.5
    if abs(v - float(r["speed"])) > 1e-3 * max(1, v):
        fail("speed %s is not the length of (%s, %s)" % (r["speed"], r["vx"], r["vy"]))
# The pause (frames 100 to 129) takes no step: the rows on either side are one step apart.
paused = [r for r in car if int(r["step"]) in (99, 100)]
if abs(float(paused[1]["time"]) - float(paused[0]["time"]) - 1 / 60) > 1e-5:
    fail("the pause moved the simulated time")
'

# A scene file: two crates share a name, in the order the file lists them; a name with a comma
# is quoted; at 30 Hz the time is steps / 30. The first crate, of mass 1, has its centre 0.5 m
# to the right of its origin, which the file throws at (3, 4) with a spin of 2: the centre moves
# at (3, 5). With an inertia of 1/6 about that centre (5/12 about the origin, as the file gives
# it) it has ½·1·34 + ½·(1/6)·4 = 17.333 J.
box='"vertices": {"x": [-0.5, 0.5, 0.5, -0.5], "y": [-0.5, -0.5, 0.5, 0.5]}'
offset_box='"vertices": {"x": [0, 1, 1, 0], "y": [-0.5, -0.5, 0.5, 0.5]}'
mass='"massData-mass": 1, "massData-center": {"x": 0.5, "y": 0}, "massData-I": 0.41666667'
cat >"$tmp/crates.json" <<EOF
{
  "gravity": {"x": 0, "y": 0},
  "body": [
    {"name": "crate", "type": 2, "awake": true, "position": {"x": 1, "y": 2},
     "linearVelocity": {"x": 3, "y": 4}, "angularVelocity": 2, $mass,
     "fixture": [{"density": 1, "polygon": {$offset_box}}]},
    {"name": "wall, left", "type": 0, "position": {"x": -5, "y": 0}, "fixture": [{"polygon": {$box}}]},
    {"name": "crate", "type": 2, "position": {"x": 9, "y": 2}, "fixture": [{"density": 1, "polygon": {$box}}]}
  ]
}
EOF
"$run" --file "$tmp/crates.json" --frames 3 --hertz 30 --trace "$tmp/crates.csv" \
  --trace-body crate --trace-body "wall, left" 2>/dev/null || fail "the scene file's trace failed"
grep -q '^1,0.033333,"wall, left",0,' "$tmp/crates.csv" || fail "the comma's name is not quoted"
check_trace "$tmp/crates.csv" '
crates = [r for r in rows if r["body"] == "crate"]
if [(r["step"], r["index"]) for r in crates] != [(s, i) for s in "123" for i in "01"]:
    fail("not two crates a step: %s" % [(r["step"], r["index"]) for r in crates])
first = crates[0]
if abs(float(first["time"]) - 1 / 30) > 1e-6:
    fail("the first step at %s s, not 1/30" % first["time"])
if abs(float(first["x"]) - 1.6) > 1e-4 or abs(float(first["y"]) - 2 - 5 / 30) > 1e-4:
    fail("the first crate centre after a step is at (%s, %s)" % (first["x"], first["y"]))
if (float(first["vx"]), float(first["vy"])) != (3, 5) or float(first["angular_velocity"]) != 2:
    fail("the first crate centre moves at (%s, %s)" % (first["vx"], first["vy"]))
if abs(float(first["kinetic_energy"]) - 17.3333) > 1e-3:
    fail("kinetic energy %s, not 17.333" % first["kinetic_energy"])
if float(crates[1]["x"]) != 9 or float(crates[1]["speed"]) != 0:
    fail("the second crate is not the one at rest at x = 9")
'

# Paused from the start: a header and no rows; the name is still checked against the world.
"$run" --file "$tmp/crates.json" --frames 5 --set pause=1 --trace "$tmp/paused.csv" \
  --trace-body crate 2>/dev/null || fail "a paused trace failed"
[ "$(wc -l <"$tmp/paused.csv")" = 1 ] || fail "paused frames added rows: $(cat "$tmp/paused.csv")"

# A restart builds the scene anew: its steps and time count from the start again.
"$run" --file "$tmp/crates.json" --frames 4 --at 2:restart --trace "$tmp/restart.csv" \
  --trace-body "wall, left" 2>/dev/null || fail "a restarted trace failed"
[ "$(cut -d, -f1 "$tmp/restart.csv" | tail -n +2 | tr '\n' ' ')" = "1 2 1 2 " ] ||
  fail "the steps after a restart: $(cat "$tmp/restart.csv")"

# A name no body has fails with one line that lists the names there are.
"$run" --file "$tmp/crates.json" --frames 2 --trace "$tmp/none.csv" --trace-body crates \
  >/dev/null 2>"$tmp/err"
[ $? = 1 ] || fail "an unknown body name did not fail"
grep -qx "testbed-run: --trace-body 'crates': no body of that name in crates.json (its names: crate, wall, left)" \
  "$tmp/err" || fail "unexpected message: $(cat "$tmp/err")"

expect_usage_error --scene Buoyancy --trace "$tmp/x.csv"
expect_usage_error --scene Buoyancy --trace-body crate
expect_usage_error --scene Buoyancy --trace "" --trace-body crate
expect_usage_error --scene Buoyancy --trace "$tmp/x.csv" --trace-body ""
expect_usage_error --soak 1 --trace "$tmp/x.csv" --trace-body crate
"$run" --scene Buoyancy --trace "$tmp/no/such/folder.csv" --trace-body crate >/dev/null 2>"$tmp/err"
[ $? = 1 ] && grep -q "no/such/folder.csv" "$tmp/err" || fail "an unwritable trace: $(cat "$tmp/err")"
echo "testbed_trace: passed"
