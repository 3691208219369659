"""Takes the screenshot of every scene as the browser shows it into docs/screenshots/web/, with
the inputs the native screenshots use. Run by scripts/web-screenshots.sh.
Usage: web_screenshots.py SITE_DIR OUT_DIR"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402
import scene_list  # noqa: E402

# Each scene's shot: seconds to wait after the inputs, file name, inputs: a key (DOM name or
# character), hold:KEY (kept down), wait:SECONDS, drag:X1,Y1,X2,Y2 (left button, canvas pixels).
# A scene not named here is shot after the default wait with no inputs.
SHOTS = {
    "Buoyancy": (4, "buoyancy.png", ["z", "z"] + ["ArrowLeft"] * 35),
    "Buoyancy - boat": (6, "buoyancy-boat.png", ["wait:3", "hold:a"]),
    "One-way walls example": (3, "one-way-walls-example.png", ["hold:d"]),
    "Top-down car race": (2, "topdown-car-race.png", ["hold:w", "wait:1.5", "hold:a"]),
    "Hovercar suspension": (4, "hovercar-suspension.png", []),
    "Sticky projectiles": (2.5, "sticky-projectiles.png",
                           ["z"] * 8 + ["ArrowLeft"] * 20 + ["ArrowDown"] * 10 +
                           ["q", "wait:0.7", "q", "wait:0.7", "q", "wait:0.7", "q", "wait:0.7", "q"]),
    "Trajectories": (1.5, "trajectories.png", ["drag:282,576,270,540", "q"]),
    "Conveyor belts": (5, "conveyor-belts.png", []),
}
DEFAULT_SECONDS = 3


def shot(scene):
    return SHOTS.get(scene, (DEFAULT_SECONDS, scene_list.file_name(scene) + ".png", []))


def play(page, inputs):
    for step in inputs:
        kind, _, value = step.partition(":")
        if kind == "hold" and value:
            page.browser.key_down(value)
        elif kind == "wait" and value:
            page.wait(float(value))
        elif kind == "drag" and value:
            x1, y1, x2, y2 = (int(v) for v in value.split(","))
            page.browser.drag((x1, y1), (x2, y2), steps=4, pause=0.1)
        else:
            page.key(step)


def main():
    site, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    server = cdp.SiteServer(site)
    browser = cdp.Browser()
    page = cdp.TestbedPage(browser, server.url)
    try:
        for scene in scene_list.scene_names():
            seconds, name, inputs = shot(scene)
            page.open(scene)
            play(page, inputs)
            page.wait(seconds)
            with open(os.path.join(out, name), "wb") as f:
                f.write(browser.screenshot())
            print("wrote %s" % os.path.join(out, name))
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
