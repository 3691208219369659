"""The web build's transfer size (every file of the site gzipped) and the frames the page shows
per second in every scene over SECONDS in headless Chromium, next to the display's
requestAnimationFrame rate, measured over the same time on an empty page, and the milliseconds
a frame spends stepping and drawing its scene (before WebGL draws the batches), with the steps
it takes per second (the native window's pace is 62.5).
Usage: web_bench.py SITE_DIR [SECONDS]"""

import gzip
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import cdp  # noqa: E402

SETTLE_SECONDS = 1.0
RAF_COUNTER = ("window.rafCount = 0; (function tick() { window.rafCount++;"
               " requestAnimationFrame(tick); })(); true")


def rate(browser, count_expression, seconds):
    start = time.monotonic()
    first = browser.evaluate(count_expression)
    browser.pump(seconds)
    last = browser.evaluate(count_expression)
    return (last - first) / (time.monotonic() - start)


def page_rates(browser, seconds):
    """Frames and steps per second and milliseconds of scene work per frame."""
    totals = ("[Module._testbed_frame_count(), Module._testbed_step_count(), "
              "Module._testbed_scene_milliseconds()]")
    start = time.monotonic()
    frames0, steps0, busy0 = browser.evaluate(totals)
    browser.pump(seconds)
    frames1, steps1, busy1 = browser.evaluate(totals)
    elapsed = time.monotonic() - start
    frames = frames1 - frames0
    return frames / elapsed, (steps1 - steps0) / elapsed, (busy1 - busy0) / max(frames, 1)


def transfer_sizes(site):
    rows = []
    for name in sorted(n for n in os.listdir(site) if not n.endswith(".gz")):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, compresslevel=6))))
    return rows


def frame_rates(site, seconds):
    server = cdp.SiteServer(site)
    browser = cdp.Browser()
    page = cdp.TestbedPage(browser, server.url)
    rows = []
    try:
        browser.open("about:blank")
        browser.wait_for("location.href === 'about:blank'")
        browser.evaluate(RAF_COUNTER)
        browser.pump(SETTLE_SECONDS)
        display = rate(browser, "window.rafCount", seconds)
        for name in browser_scene_names(page):
            page.open(name)
            browser.pump(SETTLE_SECONDS)
            rows.append((name,) + page_rates(browser, seconds))
    finally:
        browser.close()
        server.close()
    return display, rows


def browser_scene_names(page):
    """The registry's scene names, as the page's [ and ] keys walk through them."""
    page.open()
    names = [page.scene()]
    while True:
        page.key("]")
        page.frames_pass(2)
        if page.scene() == names[0]:
            return names
        names.append(page.scene())


def main():
    site = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    print("| File | bytes | gzipped |")
    print("|---|---|---|")
    sizes = transfer_sizes(site)
    for name, size, packed in sizes:
        print("| %s | %d | %d |" % (name, size, packed))
    print("| all | %d | %d (%.0f kB) |" % (sum(r[1] for r in sizes), sum(r[2] for r in sizes),
                                          sum(r[2] for r in sizes) / 1024))
    print()
    display, rows = frame_rates(site, seconds)
    print("Display (requestAnimationFrame on an empty page): %.2f frames/s" % display)
    print()
    print("| Scene | frames/s | share of the display's rate | steps/s (62.5) | scene ms a frame |")
    print("|---|---|---|---|---|")
    for name, fps, steps, busy in rows:
        print("| %s | %.2f | %.1f %% | %.2f | %.2f |" % (name, fps, 100.0 * fps / display, steps,
                                                       busy))


if __name__ == "__main__":
    main()
