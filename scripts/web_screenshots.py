"""Takes the screenshot of every scene as the browser shows it into docs/screenshots/web/, with
the inputs the native screenshots use, from Testbed/Tests/scenes.json. Run by
scripts/web-screenshots.sh.
Usage: web_screenshots.py SITE_DIR OUT_DIR"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402
import scene_list  # noqa: E402

# The inputs of each scene's shot are the native screenshots' (scenes.json); the browser names
# the arrow keys as the DOM does.
DOM_KEYS = {"Left": "ArrowLeft", "Right": "ArrowRight", "Up": "ArrowUp", "Down": "ArrowDown"}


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
            page.key(DOM_KEYS.get(step, step))


def main():
    site, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    server = cdp.SiteServer(site)
    browser = cdp.Browser()
    page = cdp.TestbedPage(browser, server.url)
    try:
        for scene in scene_list.scene_names():
            seconds, inputs = scene_list.screenshot(scene)
            name = scene_list.file_name(scene) + ".png"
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
