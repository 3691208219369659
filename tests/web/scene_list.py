"""The registered scenes, in the panel's order, and what the tests, the screenshots and the
benchmark give each, from the one list both builds read (Testbed/Tests/scenes.json).

As a program it prints for the shell scripts: `scene_list.py dump-input NAME`, the scene dump's
own actions of a scene, one a line; `scene_list.py screenshots`, one line a scene: its name, its
picture's file name, the seconds to wait and its inputs, separated by tabs."""

import json
import os
import re
import sys

LIST_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Testbed", "Tests",
                         "scenes.json")
DEFAULT_SCREENSHOT_SECONDS = 3
REPEAT = re.compile(r"^(.+)\*([0-9]+)$")


def scenes():
    with open(LIST_PATH, encoding="utf-8") as f:
        return json.load(f)["scenes"]


def scene_names():
    return [scene["name"] for scene in scenes()]


def scene(name):
    for row in scenes():
        if row["name"] == name:
            return row
    raise KeyError("no scene named '%s' in %s" % (name, LIST_PATH))


def file_name(name):
    """A scene's name as a file name: lower case, words joined by hyphens."""
    return re.sub(r"-+", "-", re.sub(r"[^a-z0-9-]", "", name.lower().replace(" ", "-")))


def dump_input(name):
    return scene(name).get("dumpInput", [])


def expand(inputs):
    """The inputs with each KEY*N written out as N presses of KEY."""
    expanded = []
    for step in inputs:
        repeat = REPEAT.match(step)
        expanded += [repeat.group(1)] * int(repeat.group(2)) if repeat else [step]
    return expanded


def screenshot(name):
    """The seconds to wait after the inputs of a scene's screenshot, and the inputs."""
    shot = scene(name).get("screenshot", {})
    return (shot.get("seconds", DEFAULT_SCREENSHOT_SECONDS), expand(shot.get("inputs", [])))


def main(arguments):
    if arguments[:1] == ["dump-input"] and len(arguments) == 2:
        for action in dump_input(arguments[1]):
            print(action)
    elif arguments == ["screenshots"]:
        for name in scene_names():
            seconds, inputs = screenshot(name)
            print("\t".join([name, file_name(name) + ".png", str(seconds)] + inputs))
    else:
        sys.exit("usage: scene_list.py dump-input NAME | scene_list.py screenshots")


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except KeyError as error:
        sys.exit(error.args[0])
