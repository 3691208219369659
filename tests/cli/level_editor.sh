#!/usr/bin/env bash
# The level editor through the headless runner's actions: building a level with every tool,
# joints, undo and redo (exact, past 100 steps), play and stop, delete, duplicate, move, rotate,
# grid snap, the question of restart, New and a switch, and a running scene entered into edit mode.
source "$SOURCE_DIR/tests/lib/cli.sh"

# level OUT ACTION...: runs Buoyancy with one action a frame from frame 1 on, one frame more,
# and dumps the world to OUT.
level() {
  local out="$1" frame=1 args=()
  shift
  for action in "$@"; do
    args+=(--at "$frame:$action")
    frame=$((frame + 1))
  done
  "$run" --scene Buoyancy --frames "$frame" "${args[@]}" --dump "$out" 2>"$tmp/err" ||
    fail "the run of '$*' failed: $(cat "$tmp/err")"
}

# check FILE PYTHON: the dump as `d` (its bodies `b`, its joints `j`) passes the assertions.
check() {
  python3 - "$1" "$2" <<'EOF' || fail "$1: $2"
import json, re, sys
text = re.sub(r"//[a-z]+", "", open(sys.argv[1]).read())
d = json.loads(text)
b = d.get("body", [])
j = d.get("joint", [])
def vec(v):
    return (0.0, 0.0) if v == 0 else (v.get("x", 0.0), v.get("y", 0.0))
exec(sys.argv[2])
EOF
}

# The example: one 2 x 1 dynamic box with its corners at (-1, 4) and (1, 5); `new` replaces
# whatever runs.
"$run" --scene Buoyancy --frames 6 --at "1:new" --at "2:tool box" --at "3:mousedown -1 4" \
  --at "4:mousemove 1 5" --at "5:mouseup 1 5" --dump "$tmp/example.json" || fail "the example failed"
check "$tmp/example.json" '
assert len(b) == 1 and not j, d
assert b[0]["type"] == 2 and vec(b[0]["position"]) == (0, 4.5), b[0]
poly = b[0]["fixture"][0]["polygon"]["vertices"]
assert sorted(zip(poly["x"], poly["y"])) == [(-1, -0.5), (-1, 0.5), (1, -0.5), (1, 0.5)], poly
f = b[0]["fixture"][0]
assert f["density"] == 1 and abs(f["friction"] - 0.2) < 1e-6 and "restitution" not in f, f
assert b[0]["massData-mass"] == 2, b[0]
assert vec(d["gravity"]) == (0, -10) and d["allowSleep"] and d["warmStarting"], d
assert d["continuousPhysics"] and not d["subStepping"], d'

# A small level: static ground, a box hinged to it, a circle.
build=(new "bodytype static" "tool box" "mousedown -10 0" "mouseup 10 1" "bodytype dynamic"
  "mousedown -1 4" "mouseup 1 5" "tool circle" "mousedown 3 6" "mouseup 4 6"
  "joint revolute" "mousedown 0 4.5" "mouseup 0 0.5")
level "$tmp/built.json" "${build[@]}"
check "$tmp/built.json" '
assert len(b) == 3 and len(j) == 1, d
types = sorted(x["type"] for x in b)
assert types == [0, 2, 2], types
circle = [x for x in b if "circle" in x["fixture"][0]][0]
assert vec(circle["position"]) == (3, 6) and circle["fixture"][0]["circle"]["radius"] == 1, circle
assert j[0]["type"] == "revolute", j[0]
hinged = {j[0]["bodyA"], j[0]["bodyB"]}
assert {b[i]["type"] for i in hinged} == {0, 2}, j[0]'

# Undo then redo gives the same level byte for byte; undo alone the level before the joint.
level "$tmp/redone.json" "${build[@]}" undo redo
cmp -s "$tmp/built.json" "$tmp/redone.json" || fail "undo then redo changed the level"
level "$tmp/undone.json" "${build[@]}" undo
level "$tmp/before.json" "${build[@]:0:12}"
cmp -s "$tmp/undone.json" "$tmp/before.json" || fail "undo did not bring back the level before it"
check "$tmp/undone.json" 'assert len(b) == 3 and not j, d'

# Play runs the level; Stop brings back exactly the level Play started from.
args=()
frame=1
for action in "${build[@]}" play; do args+=(--at "$frame:$action"); frame=$((frame + 1)); done
"$run" --scene Buoyancy --frames $((frame + 60)) "${args[@]}" --at "$((frame + 59)):stop" \
  --dump "$tmp/stopped.json" 2>/dev/null || fail "play and stop failed"
"$run" --scene Buoyancy --frames $((frame + 59)) "${args[@]}" --dump "$tmp/running.json" \
  2>/dev/null || fail "play failed"
cmp -s "$tmp/running.json" "$tmp/built.json" && fail "the played level did not move"
cmp -s "$tmp/stopped.json" "$tmp/built.json" || fail "stop did not bring back the level as it was"

# Select, move, rotate, duplicate and delete.
# (The hinge's anchor at the box's centre would pick the joint.)
select_box=("tool select" "mousedown 0.5 4.7" "mouseup 0.5 4.7")
level "$tmp/moved.json" "${build[@]}" "${select_box[@]}" "mousedown 0.5 4.7" "mousemove 1 4.9" \
  "mouseup 2.5 4.7"
check "$tmp/moved.json" '
box = [x for x in b if x["type"] == 2 and "polygon" in x["fixture"][0]][0]
assert vec(box["position"]) == (2, 4.5), box'
level "$tmp/snapped.json" "${build[@]}" "grid 0.5" "${select_box[@]}" "mousedown 0.5 4.7" \
  "mouseup 1.8 4.8"
check "$tmp/snapped.json" '
box = [x for x in b if x["type"] == 2 and "polygon" in x["fixture"][0]][0]
assert vec(box["position"]) == (1.5, 4.5), box'
level "$tmp/rotated.json" "${build[@]}" "${select_box[@]}" "rotate 90"
check "$tmp/rotated.json" '
box = [x for x in b if x["type"] == 2 and "polygon" in x["fixture"][0]][0]
assert abs(box["angle"] - 1.5707963) < 1e-6 and vec(box["position"]) == (0, 4.5), box'
level "$tmp/duplicated.json" "${build[@]}" "tool select" "mousedown 3 6" "mouseup 3 6" duplicate
check "$tmp/duplicated.json" '
circles = sorted(vec(x["position"]) for x in b if "circle" in x["fixture"][0])
assert circles == [(3, 6), (3.5, 5.5)], circles
assert len(j) == 1, j'
level "$tmp/deleted.json" "${build[@]}" "${select_box[@]}" delete
check "$tmp/deleted.json" 'assert len(b) == 2 and not j, d'
# A drag on empty space selects by box: the box and the circle, not the ground.
level "$tmp/boxed.json" "${build[@]}" "tool select" "mousedown -3 3" "mousemove 0 7" \
  "mouseup 5 8" delete
check "$tmp/boxed.json" 'assert len(b) == 1 and b[0]["type"] == 0 and not j, d'

# A drag on a lone selected body's corner handle moves that vertex.
level "$tmp/vertex.json" new "tool box" "mousedown -1 4" "mouseup 1 5" "tool select" \
  "mousedown 1 5" "mousemove 1.5 5.5" "mouseup 2 6"
check "$tmp/vertex.json" '
poly = b[0]["fixture"][0]["polygon"]["vertices"]
assert (2, 1.5) in list(zip(poly["x"], poly["y"])) and vec(b[0]["position"]) == (0, 4.5), b[0]'

# Shapes by clicks: a polygon's origin is its centroid, an edge's and a chain's their first
# point; a click on the first point closes a loop.
level "$tmp/shapes.json" new "tool polygon" "mousedown 0 0" "mousedown 3 0" "mousedown 3 3" \
  finish "tool edge" "mousedown 10 0" "mousedown 12 0" "mousedown 12 2" finish \
  "tool chain" "mousedown 20 0" "mousedown 22 0" "mousedown 22 2" "mousedown 20 0"
check "$tmp/shapes.json" '
assert len(b) == 3, d
kinds = {next(k for k in ("polygon", "edge", "chain") if k in x["fixture"][0]): x for x in b}
assert vec(kinds["polygon"]["position"]) == (2, 1), kinds["polygon"]
assert vec(kinds["edge"]["position"]) == (10, 0) and len(kinds["edge"]["fixture"]) == 2
chain = kinds["chain"]
assert vec(chain["position"]) == (20, 0), chain
assert len(chain["fixture"][0]["chain"]["vertices"]["x"]) == 4, chain'

# Every joint kind the tools make, and a gear between two hinges.
joints_level=(new "bodytype static" "tool box" "mousedown -10 0" "mouseup 10 1"
  "bodytype dynamic" "mousedown -5 4" "mouseup -3 5" "mousedown 3 4" "mouseup 5 5")
for kind in revolute prismatic distance pulley wheel weld friction rope motor; do
  level "$tmp/$kind.json" "${joints_level[@]}" "joint $kind" "mousedown -4 4.5" "mouseup 4 4.5"
  check "$tmp/$kind.json" "assert len(j) == 1 and j[0]['type'] == '$kind', j"
done
level "$tmp/gear.json" "${joints_level[@]}" "joint revolute" "mousedown -4 4.5" "mouseup 0 0.5" \
  "mousedown 4 4.5" "mouseup 0 0.2" "tool select" "mousedown -4 4.5" "mouseup -4 4.5" \
  "shiftmousedown 4 4.5" "mouseup 4 4.5" "joint gear" "tool select" "mousedown -4 4.5" \
  "mouseup -4 4.5" delete
check "$tmp/gear.json" 'assert len(b) == 3 and [x["type"] for x in j] == ["revolute"], j'
level "$tmp/geared.json" "${joints_level[@]}" "joint revolute" "mousedown -4 4.5" "mouseup 0 0.5" \
  "mousedown 4 4.5" "mouseup 0 0.2" "tool select" "mousedown -4 4.5" "mouseup -4 4.5" \
  "shiftmousedown 4 4.5" "mouseup 4 4.5" "joint gear"
check "$tmp/geared.json" 'assert sorted(x["type"] for x in j) == ["gear", "revolute", "revolute"], j'
# A level with a gear and a joint made after it comes back exactly too.
gear_level=("${joints_level[@]}" "joint revolute" "mousedown -4 4.5" "mouseup 0 0.5"
  "mousedown 4 4.5" "mouseup 0 0.2" "tool select" "mousedown -4 4.5" "mouseup -4 4.5"
  "shiftmousedown 4 4.5" "mouseup 4 4.5" "joint gear" "joint distance" "mousedown -4.8 4.2"
  "mouseup 4.8 4.2")
level "$tmp/gear-last.json" "${gear_level[@]}"
level "$tmp/gear-again.json" "${gear_level[@]}" undo undo redo redo
cmp -s "$tmp/gear-last.json" "$tmp/gear-again.json" || fail "undo and redo changed a geared level"
check "$tmp/gear-last.json" '
assert sorted(x["type"] for x in j) == ["distance", "gear", "revolute", "revolute"], j'

# A duplicate keeps the joints among the copied bodies, moved with them; a joint to a body left
# out is not copied, nor a gear one of whose joints is not. Each row: a name, the steps up to
# the duplicate, and the level's joints after it by kind with the positions of the two bodies
# each joins. Undo and redo of the duplicate are exact.
pendulum=("${build[@]}" "joint distance" "mousedown 0.8 4.8" "mouseup 3 6")
geared=("${gear_level[@]:0:21}")
everything=("tool select" "mousedown -11 -1" "mousemove 0 0" "mouseup 11 9")
two_boxes=("tool select" "mousedown -6 3" "mousemove 0 0" "mouseup 6 6")
box_and_ground=("tool select" "mousedown -4.7 4.8" "mouseup -4.7 4.8" "shiftmousedown 5 0.8"
  "mouseup 5 0.8")
pulley=("${joints_level[@]}" "joint pulley" "mousedown -4 4.5" "mouseup 4 4.5")
while IFS='|' read -r name steps expected; do
  eval "steps=($steps)"
  level "$tmp/dup-$name.json" "${steps[@]}" duplicate
  check "$tmp/dup-$name.json" "
at = lambda i: vec(b[i]['position'])
joined = sorted((x['type'], tuple(sorted((at(x['bodyA']), at(x['bodyB']))))) for x in j)
assert joined == sorted($expected), joined"
  level "$tmp/dup-$name-again.json" "${steps[@]}" duplicate undo redo
  cmp -s "$tmp/dup-$name.json" "$tmp/dup-$name-again.json" ||
    fail "$name: undo then redo changed the duplicated level"
  level "$tmp/dup-$name-undone.json" "${steps[@]}" duplicate undo
  level "$tmp/dup-$name-before.json" "${steps[@]}"
  cmp -s "$tmp/dup-$name-undone.json" "$tmp/dup-$name-before.json" ||
    fail "$name: undo did not bring back the level before the duplicate"
done <<'CASES'
pendulum|"${pendulum[@]}" "tool select" "mousedown -3 3" "mousemove 0 7" "mouseup 5 8"|[('revolute', ((0, 0.5), (0, 4.5))), ('distance', ((0, 4.5), (3, 6))), ('distance', ((0.5, 4), (3.5, 5.5)))]
hinged|"${pendulum[@]}" "${everything[@]}"|[('revolute', ((0, 0.5), (0, 4.5))), ('distance', ((0, 4.5), (3, 6))), ('revolute', ((0.5, 0), (0.5, 4))), ('distance', ((0.5, 4), (3.5, 5.5)))]
geared|"${geared[@]}" "${everything[@]}"|[('revolute', ((-4, 4.5), (0, 0.5))), ('revolute', ((0, 0.5), (4, 4.5))), ('gear', ((-4, 4.5), (4, 4.5))), ('revolute', ((-3.5, 4), (0.5, 0))), ('revolute', ((0.5, 0), (4.5, 4))), ('gear', ((-3.5, 4), (4.5, 4)))]
gear-half|"${geared[@]}" "${box_and_ground[@]}"|[('revolute', ((-4, 4.5), (0, 0.5))), ('revolute', ((0, 0.5), (4, 4.5))), ('gear', ((-4, 4.5), (4, 4.5))), ('revolute', ((-3.5, 4), (0.5, 0)))]
gear-out|"${geared[@]}" "${two_boxes[@]}"|[('revolute', ((-4, 4.5), (0, 0.5))), ('revolute', ((0, 0.5), (4, 4.5))), ('gear', ((-4, 4.5), (4, 4.5)))]
pulley|"${pulley[@]}" "${two_boxes[@]}"|[('pulley', ((-4, 4.5), (4, 4.5))), ('pulley', ((-3.5, 4), (4.5, 4)))]
CASES
# A copied pulley's ground anchors move with it.
check "$tmp/dup-pulley.json" '
grounds = sorted((vec(x["groundAnchorA"]), vec(x["groundAnchorB"])) for x in j)
assert grounds == [((-4, 6.5), (4, 6.5)), ((-3.5, 6), (4.5, 6))], grounds'

# More than 100 steps undo one by one back to the start and redo to the end, exactly.
turns=()
for _ in $(seq 120); do turns+=("rotate 3"); done
undos=()
for _ in $(seq 120); do undos+=(undo); done
redos=()
for _ in $(seq 120); do redos+=(redo); done
level "$tmp/turned.json" "${build[@]}" "${select_box[@]}" "${turns[@]}"
level "$tmp/unturned.json" "${build[@]}" "${select_box[@]}" "${turns[@]}" "${undos[@]}"
level "$tmp/returned.json" "${build[@]}" "${select_box[@]}" "${turns[@]}" "${undos[@]}" "${redos[@]}"
cmp -s "$tmp/unturned.json" "$tmp/built.json" || fail "120 undos did not bring back the level"
cmp -s "$tmp/returned.json" "$tmp/turned.json" || fail "120 redos did not bring back the end"

# Restart asks before it drops unsaved edits: a second restart drops them (a New level restarts
# empty).
level "$tmp/asked.json" "${build[@]:0:5}" restart
check "$tmp/asked.json" 'assert len(b) == 1, d'
level "$tmp/restarted.json" "${build[@]:0:5}" restart restart
check "$tmp/restarted.json" 'assert not b, d'

# So does New: the first keeps the level, a second one starts afresh.
level "$tmp/new-asked.json" "${build[@]:0:5}" new
check "$tmp/new-asked.json" 'assert len(b) == 1, d'
level "$tmp/new-again.json" "${build[@]:0:5}" new new
check "$tmp/new-again.json" 'assert not b, d'

# So does a switch to another scene: the first ] keeps the level, a second one goes on.
level "$tmp/kept.json" "${build[@]:0:5}" "key ]"
check "$tmp/kept.json" 'assert len(b) == 1, d'
level "$tmp/switched.json" "${build[@]:0:5}" "key ]" "key ]"
check "$tmp/switched.json" 'assert len(b) > 1, d'

# A running scene entered into edit mode becomes a level with the same world, bodies in order.
"$run" --scene Buoyancy --frames 30 --dump "$tmp/scene.json" || fail "the scene's run failed"
"$run" --scene Buoyancy --frames 40 --at 30:edit --dump "$tmp/scene-level.json" ||
  fail "edit on a scene failed"
cmp -s "$tmp/scene.json" "$tmp/scene-level.json" || fail "the edited scene is not the scene's world"

# Malformed editor actions are refused before anything runs.
for action in "tool hammer" "joint mouse" "bodytype heavy" "grid -1" "grid" "rotate x" "undo 2"; do
  expect_usage_error --scene Buoyancy --frames 1 --at "0:$action"
done
echo "level editor: ok"
