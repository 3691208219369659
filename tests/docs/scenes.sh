#!/usr/bin/env bash
# docs/application.md describes every scene of Testbed/Tests/scenes.json: its paragraph under
# "The scenes", its row in the table of each scene's keys and its rows in the table of scene
# parameters.
set -u
python3 - "$SOURCE_DIR/Testbed/Tests/scenes.json" "$SOURCE_DIR/docs/application.md" <<'PY'
import json, sys

names = [scene["name"] for scene in json.load(open(sys.argv[1], encoding="utf-8"))["scenes"]]
lines = open(sys.argv[2], encoding="utf-8").read().split("\n")


def table_scenes(header):
    """The scenes named in the first column of the table with this header."""
    start = lines.index(header)
    found = set()
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        found.add(line.split("|")[1].strip())
    return found


keys = table_scenes("| Scene | Input | Action |")
params = table_scenes("| Scene | Parameter | Default | Range |")
missing = []
for name in names:
    if not any(line.startswith("**%s**" % name) for line in lines):
        missing.append("%s: no paragraph starting **%s**" % (name, name))
    if name not in keys:
        missing.append("%s: no row in the table of each scene's keys" % name)
    if name not in params:
        missing.append("%s: no row in the table of scene parameters" % name)
for line in missing:
    print("FAIL: docs/application.md: " + line)
sys.exit(1 if missing else 0)
PY
[ $? -eq 0 ] || exit 1
echo "scenes in the guide: passed"
