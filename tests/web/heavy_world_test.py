"""A heavy world on the web page, as in the native window: a scene file whose step takes far
longer than a frame, written into the page's file system and opened from the panel, pauses
itself after a heavy step and says so on the console and on its status line; the panel's Pause
then resumes it for one step, after which it pauses again, and two Escapes end the page, each
answered by the frames that follow, not after a step. Prints how long each took.
Usage: heavy_world_test.py SITE_DIR HEAVY_FILE"""

import functools
import re
import sys
import time

import cdp
from cdp import expect

NOTE = re.compile(r"stepping takes [0-9.]+ (ms|s) a frame; paused: p steps on")
HEAVY_SECONDS = 120


def notes(browser):
    return sum(1 for _, text in browser.console if NOTE.search(text or ""))


def wait_for_note(browser, count):
    deadline = time.monotonic() + HEAVY_SECONDS
    while notes(browser) < count and time.monotonic() < deadline:
        browser.pump(0.1)
    expect(notes(browser) >= count, "the heavy world did not pause itself (%d notes)" % count)


def milliseconds_until(browser, expression):
    start = time.monotonic()
    browser.wait_for(expression, timeout=HEAVY_SECONDS)
    return 1000 * (time.monotonic() - start)


def heavy_world_pauses(page, level):
    browser = page.browser
    page.open("Buoyancy")
    page.open_file_from_panel("/heap.json", level)

    wait_for_note(browser, 1)
    expect(browser.evaluate("Module._testbed_paused()") == 1, "the note came without a pause")
    status = browser.evaluate("document.getElementById('status').textContent")
    expect(NOTE.search(status.lower()), "the status line does not say why: %r" % status)
    frames = page.frames()
    page.wait(0.2)
    expect(page.frames() > frames, "the paused page shows no frames")

    # The resumed world steps once and pauses again, which its second note says: the unpaused
    # moment between two frames is too short to be seen from outside.
    browser.click(*page.control_point("Pause"))
    start = time.monotonic()
    wait_for_note(browser, 2)
    pause_ms = 1000 * (time.monotonic() - start)
    expect(browser.evaluate("Module._testbed_paused()") == 1,
           "the resumed world did not pause again after its step")

    for _ in range(2):
        browser.key("Escape")
    escape_ms = milliseconds_until(
        browser, "document.getElementById('status').textContent.includes('ended')")
    print("heavy_world: Pause answered in %.0f ms, Escape in %.0f ms" % (pause_ms, escape_ms))


def main():
    with open(sys.argv[2]) as f:
        level = f.read()
    # The heavy world says on the console that it paused itself; only exceptions are refused.
    return cdp.run_checks("heavy_world", sys.argv[1],
                          [functools.partial(heavy_world_pauses, level=level)], cdp.exceptions)


if __name__ == "__main__":
    sys.exit(main())
