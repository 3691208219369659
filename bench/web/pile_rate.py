"""Frames per second of big levels on the web page in headless Chromium, next to the default
scene's rate measured in the same run: each file is written into the page's file system and
opened from the panel's path field, as a user opens one, then frames are counted from 3 to 11 s
after opening, with the steps a second and the milliseconds a frame spends stepping and drawing
its scene (before WebGL draws the batches). Prints one line a world:
NAME FRAMES_PER_SECOND STEPS_PER_SECOND SCENE_MS.
Usage: pile_rate.py SITE_DIR NAME=FILE..."""

import os
import sys

from web_bench import cdp, page_rates

SETTLE_SECONDS = 3.0
COUNTED_SECONDS = 8.0


def rates(browser):
    browser.pump(SETTLE_SECONDS)
    return page_rates(browser, COUNTED_SECONDS)


def main():
    server = cdp.SiteServer(sys.argv[1])
    browser = cdp.Browser()
    page = cdp.TestbedPage(browser, server.url)
    try:
        page.open("Buoyancy")
        print("default %.2f %.2f %.2f" % rates(browser))
        for argument in sys.argv[2:]:
            name, _, path = argument.partition("=")
            with open(path) as f:
                page.open("Buoyancy")
                page.open_file_from_panel("/" + os.path.basename(path), f.read())
            print("%s %.2f %.2f %.2f" % ((name,) + rates(browser)))
            sys.stdout.flush()
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
