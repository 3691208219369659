#!/usr/bin/env bash
# The recipe for adding a scene in CONTRIBUTING.md, followed in a copy of the source as it is
# written there: the header and the row of its examples, its commands (the build and the dumps'
# recording) and its lines in the guide; then the quick tests pass with the trial scene among
# the others. The plain build checks the recipe; a sanitizer build leaves it to that one.
set -u
fail() { echo "FAIL: $*"; exit 1; }
if grep -q "^TESTBED_SANITIZE:BOOL=ON" "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  echo "the plain build checks the recipe"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/src"
mkdir "$src"
tar -C "$SOURCE_DIR" --exclude=./.git --exclude='./build*' --exclude=./fuzz/build -cf - . |
  tar -C "$src" -xf - || fail "cannot copy the source"

# The first fenced block of a language in the recipe, as it would be pasted.
recipe_block() {
  python3 - "$src/CONTRIBUTING.md" "$1" <<'PY'
import re, sys, textwrap
text = open(sys.argv[1], encoding="utf-8").read()
section = text.split("\n## Adding a scene\n", 1)[1].split("\n## ", 1)[0]
block = re.search(r"^( *)```%s\n(.*?)^\1```$" % re.escape(sys.argv[2]), section, re.M | re.S)
print(textwrap.dedent(block.group(2)), end="")
PY
}

header="$(recipe_block cpp)" || fail "the recipe has no header"
header_path="$(sed -n '1s|^// ||p' <<<"$header")"
[ -n "$header_path" ] || fail "the recipe's header names no file on its first line"
printf '%s\n' "$header" >"$src/$header_path"
row="$(recipe_block json)" || fail "the recipe has no row"
name="$(python3 - "$src/Testbed/Tests/scenes.json" "$row" <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    scenes = json.load(f)
row = json.loads(sys.argv[2])
scenes["scenes"].append(row)
with open(sys.argv[1], "w", encoding="utf-8") as f:
    json.dump(scenes, f, indent=2, ensure_ascii=False)
print(row["name"])
PY
)" || fail "the recipe's row does not go into scenes.json"

# The guide's lines, where the recipe puts them.
python3 - "$src/docs/application.md" "$name" <<'PY' || fail "cannot add the scene to the guide"
import sys
path, name = sys.argv[1], sys.argv[2]
lines = open(path, encoding="utf-8").read().split("\n")
def after_header(header, row):
    lines.insert(lines.index(header) + 2, row)
after_header("| Scene | Input | Action |", "| %s | | none of its own |" % name)
after_header("| Scene | Parameter | Default | Range |", "| %s | `boxDensity`: box density | 1 | 0.1 to 10 |" % name)
lines.insert(lines.index("## Scene parameters"), "**%s**. A box dropped on the ground.\n" % name)
open(path, "w", encoding="utf-8").write("\n".join(lines))
PY

commands="$(recipe_block sh)" || fail "the recipe has no commands"
(
  cd "$src" && unset BUILD_DIR SOURCE_DIR
  while IFS= read -r command; do
    bash -c "$command" >"$work/command.log" 2>&1 || fail "'$command' failed: $(tail -n 20 "$work/command.log")"
  done <<<"$commands"
) || exit 1

"$src/build/tools/testbed-run/testbed-run" --list | grep -qxF "$name" ||
  fail "testbed-run --list does not show '$name'"
file="$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import scene_list; print(scene_list.file_name(sys.argv[2]))' "$src/tests/web" "$name")"
for kind in json txt; do
  [ -s "$src/tests/cli/scene-dumps/$file.$kind" ] || fail "the recipe recorded no $file.$kind"
done
ctest --test-dir "$src/build" -L quick -j "$(nproc)" >"$work/ctest.log" 2>&1 ||
  fail "the quick tests fail with the trial scene: $(grep -E 'Failed|\*\*\*' "$work/ctest.log" | head -n 20)"
echo "trial scene: passed"
