"""The registered scenes, in the panel's order, from the one list both builds read
(Testbed/Tests/scenes.json)."""

import json
import os
import re

LIST_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Testbed", "Tests",
                         "scenes.json")


def scene_names():
    with open(LIST_PATH, encoding="utf-8") as f:
        return [scene["name"] for scene in json.load(f)["scenes"]]


def file_name(name):
    """A scene's name as a file name: lower case, words joined by hyphens."""
    return re.sub(r"-+", "-", re.sub(r"[^a-z0-9-]", "", name.lower().replace(" ", "-")))
