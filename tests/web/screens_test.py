"""The web page on every screen, in headless Chromium: the loading picture fits the stage from the
first paint and leaves the bar visible, a failed load says what failed; a file picked or dropped
while the program loads opens once it runs; Escape ends the page only when pressed twice, the
panel's Quit at once, and Start again keeps the files of the visit; the wheel zooms in proportion
to its delta; the page's width leaves out the scroll bar and follows a change of pixel density;
Back reopens a picked file the page still has; a folder link, a typed #scene and the library's
notes are handled as a user expects; the site's own server sends the gzipped copies; a frame
that would draw what the canvas shows is not drawn, and a heavy step takes a frame alone.
Usage: screens_test.py SITE_DIR"""

import functools
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.request

import cdp
from browser_test import (FAKE_DISPLAY, PHONE_SCREEN, TRACK_FILE, draw_finger, drop_file,
                          file_input_node, not_black, page_per_window_pixel, panel_state,
                          served_folder, status, tap, tap_button, wait_for_title, window_point)
from cdp import expect

VIEW_CENTRE_X = 476  # the middle of the scene's viewport, which the wheel zooms about
RIGHT_OF_CENTRE = (VIEW_CENTRE_X, 40, 940 - VIEW_CENTRE_X, 660)

# The program's download held back until the test lets it go, so that the page stays loading.
HOLD_PROGRAM = """
(() => {
  const original = window.fetch;
  let release;
  const released = new Promise(resolve => { release = resolve; });
  window.releaseProgram = () => release();
  window.fetch = (url, ...rest) => String(url).endsWith('testbed.wasm') ?
      released.then(() => original(url, ...rest)) : original(url, ...rest);
})();
"""


def loading(page, viewport):
    page.browser.set_viewport(*viewport)
    page.open("Buoyancy", add_script=HOLD_PROGRAM, ready=False)
    # The page's script has run (it defines Module) and the document is laid out.
    page.browser.wait_for("location.href !== 'about:blank' && typeof Module === 'object' && "
                          "document.readyState === 'complete'")
    page.browser.pump(0.2)


def visible(browser, element_id):
    """Whether the element's centre shows the element itself, nothing over it."""
    return browser.evaluate(
        "(() => { const e = document.getElementById(%s); const r = e.getBoundingClientRect();"
        " return !e.hidden && r.width > 0 && document.elementFromPoint(r.left + r.width / 2,"
        " r.top + r.height / 2) === e; })()" % json.dumps(element_id))


def expect_fitted(browser, viewport, when):
    left, top, width, height = browser.canvas_box()
    stage = browser.element_box("stage")
    header = browser.evaluate("(() => { const r = document.querySelector('header')"
                              ".getBoundingClientRect(); return [r.left, r.top, r.width, "
                              "r.height]; })()")
    expect(left >= stage[0] - 0.5 and top >= header[1] + header[3] - 0.5 and
           left + width <= stage[0] + stage[2] + 0.5 and top + height <= viewport[1] + 0.5,
           "%s at %s: the canvas (%d, %d, %d x %d) leaves the stage %s" %
           (when, viewport, left, top, width, height, stage))


def loading_picture_fits(page, site):
    """While the program downloads, at 1366 x 657, 1280 x 600 and 1280 x 800 the picture fits the
    stage below the bar, and Open file…, Fullscreen, the progress bar and the status show; a site
    without testbed.data says so and hides the progress bar, the picture still fitted."""
    browser = page.browser
    for viewport in [(1366, 657), (1280, 600), (1280, 800)]:
        loading(page, viewport)
        expect_fitted(browser, viewport, "loading")
        for element in ["open-file", "fullscreen", "progress", "status"]:
            expect(visible(browser, element), "at %s while loading, %s is covered or hidden" %
                   (viewport, element))
        expect("Loading" in status(page), "loading says '%s'" % status(page))

    missing = tempfile.mkdtemp(prefix="testbed-site-")
    try:
        for name in os.listdir(site):
            if not name.startswith("testbed.data"):
                os.symlink(os.path.join(site, name), os.path.join(missing, name))
        server = cdp.SiteServer(missing)
        try:
            browser.set_viewport(1366, 657)
            browser.open("about:blank")
            browser.wait_for("location.href === 'about:blank'")
            browser.open(server.url + "#Buoyancy")
            browser.wait_for("document.getElementById('status')?.classList.contains('error')")
            expect("testbed.data" in status(page), "a missing data file said '%s'" % status(page))
            expect(browser.evaluate("document.getElementById('progress').hidden"),
                   "the progress bar stayed after the load failed")
            expect_fitted(browser, (1366, 657), "failed")
        finally:
            server.close()
    finally:
        shutil.rmtree(missing, ignore_errors=True)
    # The failed fetch of the data file is the browser's own console error.
    browser.console[:] = [m for m in browser.console if "404" not in (m[1] or "")]


def files_wait_for_the_program(page):
    """A file picked with Open file… while the program downloads throws nothing and opens once it
    runs; so does a file dropped then, the later one winning."""
    browser = page.browser
    loading(page, (1366, 800))
    browser.page("DOM.setFileInputFiles", files=[os.path.abspath(TRACK_FILE)],
                 nodeId=file_input_node(browser))
    browser.wait_for("document.getElementById('status').textContent.includes('racetrack.json')")
    browser.evaluate("window.releaseProgram()")
    page.wait_until_running()
    wait_for_title(page, "racetrack.json")

    loading(page, (1366, 800))
    with open(TRACK_FILE) as f:
        drop_file(page, "early.json", f.read())
    browser.evaluate("window.releaseProgram()")
    page.wait_until_running()
    wait_for_title(page, "early.json")
    page.fit_canvas()


def ended(page):
    return "ended" in status(page)


def escape_twice_ends(page):
    """One Escape says to press it again and the page runs on, also after a second one more than
    2 s later; two within 2 s end it; the panel's Quit ends it at once. Start again runs again in
    the same page (no reload) and reopens the picked file of the address without asking for it."""
    browser = page.browser
    page.open("Buoyancy")
    browser.evaluate("window.samePage = true")
    page.key("Escape")
    expect("Escape again" in status(page), "one Escape said '%s'" % status(page))
    frames = page.frames()
    page.wait(0.3)
    expect(page.frames() > frames and not ended(page), "one Escape ended the page")
    browser.pump(2.1)
    page.key("Escape")
    page.wait(0.3)
    expect(not ended(page), "two Escapes 2 s apart ended the page")
    browser.key("Escape")
    browser.wait_for("document.getElementById('status').textContent.includes('ended')")

    browser.evaluate("document.getElementById('start-again').click()")
    page.wait_until_running()
    page.frames_pass(2)
    # The page ends within the frames a click takes, so the wait is for its end, not its frames.
    browser.click(*page.control_point("Quit"))
    browser.wait_for("document.getElementById('status').textContent.includes('ended')")

    browser.evaluate("document.getElementById('start-again').click()")
    page.wait_until_running()
    browser.page("DOM.setFileInputFiles", files=[os.path.abspath(TRACK_FILE)],
                 nodeId=file_input_node(browser))
    wait_for_title(page, "racetrack.json")
    for _ in range(2):
        browser.key("Escape")
    browser.wait_for("document.getElementById('status').textContent.includes('ended')")
    frames = page.frames()
    browser.evaluate("document.getElementById('start-again').click()")
    wait_for_title(page, "racetrack.json")
    page.frames_pass(2)
    expect(page.frames() > frames, "Start again shows no frames")
    expect(browser.evaluate("window.samePage === true"), "Start again reloaded the page")
    expect(browser.evaluate("location.hash") == "#file=racetrack.json",
           "after Start again the address is %s" % browser.evaluate("location.hash"))
    expect(not browser.evaluate("document.getElementById('status').classList.contains('error')"),
           "Start again said '%s'" % status(page))


def scene_width(page):
    """The drawing's reach right of the view's centre (the text lines are on the left)."""
    box = page.picture().box(RIGHT_OF_CENTRE, not_black)
    return box[2] - VIEW_CENTRE_X


def wheel_zooms_in_proportion(page):
    """Forty wheel events of 3 pixels (a touchpad's move as long as one notch) zoom about one step
    (1.1), not forty; one of 100 pixels is one step; a small pinch (Ctrl + wheel) zooms in a
    little."""
    browser = page.browser
    page.open("Conveyor belts")
    for key in "pzzz":
        page.key(key)
    before = scene_width(page)
    for _ in range(40):
        browser.wheel(470, 300, 3)
    page.frames_pass(2)
    touchpad = scene_width(page)
    expected = before / 1.1 ** 1.2
    expect(abs(touchpad - expected) < 0.03 * before,
           "40 wheel events of 3 pixels made %d pixels %d, not %d" % (before, touchpad, expected))
    browser.wheel(470, 300, 100)
    page.frames_pass(2)
    notch = scene_width(page)
    expect(abs(notch - touchpad / 1.1) < 0.03 * before,
           "a notch made %d pixels %d, not %d" % (touchpad, notch, touchpad / 1.1))
    left, top, width, height = browser.canvas_box()
    for _ in range(5):
        browser.page("Input.dispatchMouseEvent", type="mouseWheel", x=left + width * 470 / 1152,
                     y=top + height * 300 / 720, deltaX=0, deltaY=-10, modifiers=2)
    page.frames_pass(2)
    pinched = scene_width(page)
    expect(abs(pinched - notch * 1.1 ** 0.5) < 0.03 * before,
           "a small pinch made %d pixels %d, not %d" % (notch, pinched, notch * 1.1 ** 0.5))


def page_width_and_density(page):
    """An 800-pixel-wide window, whose page scrolls, shows the canvas without a horizontal scroll
    bar; a change of pixel density alone draws the canvas at the new density."""
    browser = page.browser
    page.open("Buoyancy")
    browser.set_viewport(800, 700)
    page.frames_pass(3)
    sizes = browser.evaluate("[document.documentElement.scrollWidth, "
                             "document.documentElement.clientWidth]")
    expect(sizes[0] <= sizes[1], "the 800-pixel page scrolls sideways: %s" % sizes)
    page.fit_canvas()
    buffer = browser.evaluate("canvas.width")
    page.fit_canvas(scale=2)
    browser.wait_for("canvas.width === %d" % (2 * buffer))
    page.fit_canvas()


def addresses_of_files(page):
    """After picking A then B, Back runs A again; ?file= naming a folder says so; a #scene typed
    into an address with ?file= runs that scene; the library's notes are information."""
    browser = page.browser
    page.open("Buoyancy")
    with open(TRACK_FILE) as f:
        track = f.read()
    drop_file(page, "a.json", track)
    wait_for_title(page, "a.json")
    drop_file(page, "b.json", track)
    wait_for_title(page, "b.json")
    browser.evaluate("history.back()")
    wait_for_title(page, "a.json")
    expect("not kept" not in status(page), "Back to a.json said '%s'" % status(page))
    notes = [m for m in browser.console if ": Note: " in (m[1] or "")]
    expect(notes and all(kind == "info" for kind, _ in notes),
           "the library's notes went to the console as %s" % {kind for kind, _ in notes})

    page.open(ready=False, query="?file=levels/")
    page.wait_until_running()
    browser.wait_for("document.getElementById('status').classList.contains('error')")
    expect("folder" in status(page) and "Failed to parse" not in status(page),
           "?file=levels/ said '%s'" % status(page))

    page.open(ready=False, query="?file=levels/track.json")
    page.wait_until_running()
    wait_for_title(page, "track.json")
    browser.evaluate("location.hash = '#Trajectories'")
    wait_for_title(page, "Trajectories")
    expect(browser.evaluate("location.search") == "", "the address kept ?file= for a scene")


def frames_drawn(page):
    return page.browser.evaluate("Module._testbed_frames_drawn()")


def unchanged_frames_are_not_drawn(page):
    """A paused scene under a still pointer draws the same frame again and again: the page leaves
    the canvas as it is (no frame drawn anew), which keeps showing the scene; a change of the
    canvas's size, and the scene running on, draw again."""
    browser = page.browser
    page.open("Conveyor belts")
    page.key("p")
    page.frames_pass(3)
    shown = page.picture()
    drawn = frames_drawn(page)
    page.frames_pass(20)
    expect(frames_drawn(page) == drawn, "%d of 20 unchanged frames were drawn anew" %
           (frames_drawn(page) - drawn))
    expect(shown.changed(page.picture(), (0, 0, 1152, 720)) == 0,
           "the canvas left as it was shows another picture")
    page.fit_canvas(1000, 625)
    page.fit_canvas()
    page.frames_pass(2)
    expect(shown.changed(page.picture(), (0, 0, 1152, 720)) == 0,
           "the canvas resized and back shows another picture")
    page.key("p")
    drawn = frames_drawn(page)
    page.frames_pass(5)
    expect(frames_drawn(page) >= drawn + 4, "the running scene was not drawn")


def heavy_steps_take_one_a_frame(page):
    """At 10 frames a second a frame is due 4 steps: with steps that take no time it takes them
    all; with steps of over 10 ms it takes one and one only, rather than catching up for 4 steps'
    time. The scene is paused, so that a step's time is the clock's cost, read a few times a
    step, and not the physics library's many reads of it."""
    browser = page.browser
    for cost, wanted in [(0, 4), (6, 1)]:
        page.open("Buoyancy", add_script=FAKE_DISPLAY, ready=False)
        browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true")
        browser.evaluate("window.testDisplay.run(5, 100)")
        browser.evaluate("document.getElementById('canvas').focus()")
        browser.key("p")
        browser.evaluate("window.testDisplay.run(2, 100); window.clockCost = %d" % cost)
        before = page.steps()
        browser.evaluate("window.testDisplay.run(50, 100)")
        steps = page.steps() - before
        expect(steps == 50 * wanted, "steps costing %d ms of clock took %d steps in 50 frames, "
               "not %d" % (cost, steps, 50 * wanted))


WHITE = (255, 255, 255)
YELLOW = (255, 255, 0)


def on_phone(page, scene):
    width, height, density = PHONE_SCREEN
    page.browser.emulate_phone(width, height, density)
    page.open(scene, ready=False)
    page.wait_until_running()
    page.frames_pass(2)


def key_button(page, label):
    """The page point at the middle of the on-screen key labelled so."""
    box = page.browser.evaluate(
        "(() => { const b = [...document.querySelectorAll('#touch-keys button')].find("
        "b => b.textContent === %s); if (!b) return null; const r = b.getBoundingClientRect();"
        " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(label))
    expect(box is not None, "no on-screen key '%s'" % label)
    return tuple(box)


def key_labels(page):
    return page.browser.evaluate(
        "[...document.querySelectorAll('#touch-keys button')].map(b => b.textContent)")


def phone_drives_scenes(page):
    """On a phone the running scene's keys and the bomb are buttons over the scene: two held at
    once push the hovercar right and lift it while the fingers stay, and both let go with them;
    taps on a tapped key (Trajectories' launch speed) act once each; the buttons follow the
    scene; a desktop shows none."""
    browser = page.browser
    try:
        on_phone(page, "Hovercar suspension")
        expect(key_labels(page) == ["\u25c0 push", "push \u25b6", "lift", "bomb"],
               "the hovercar's buttons are %s" % key_labels(page))
        page.wait(2.0)
        ray = page.picture().box((0, 0, 750, 1334), lambda c: c == WHITE)
        expect(ray is not None, "no ray under the hovercar")
        browser.touch_page("touchStart", [key_button(page, "push \u25b6"),
                                          key_button(page, "lift")])
        page.wait(1.2)
        held = page.picture().box((0, 0, 750, 1334), lambda c: c == WHITE)
        expect(browser.evaluate("document.querySelectorAll('#touch-keys .down').length") == 2,
               "two fingers hold %d buttons" %
               browser.evaluate("document.querySelectorAll('#touch-keys .down').length"))
        browser.touch_page("touchEnd", [])
        page.frames_pass(2)
        expect(held[0] - ray[0] > 20 and ray[1] - held[1] > 20,
               "holding push and lift moved the ray from %s to %s" % (ray[:2], held[:2]))
        expect(browser.evaluate("document.querySelectorAll('#touch-keys .down').length") == 0,
               "buttons stayed down after the fingers left")

        browser.evaluate("location.hash = '#Trajectories'")
        wait_for_title(page, "Trajectories")
        expect("speed +" in key_labels(page), "Trajectories' buttons are %s" % key_labels(page))
        page.wait(0.3)
        path = page.picture().box((0, 0, 750, 1334), lambda c: c == YELLOW)
        for _ in range(10):
            tap(page, key_button(page, "speed +"))
        page.wait(0.3)
        faster = page.picture().box((0, 0, 750, 1334), lambda c: c == YELLOW)
        expect(path != faster, "ten taps on speed + left the path at %s" % (path,))
    finally:
        browser.new_tab()
    page.open("Hovercar suspension")
    expect(browser.evaluate("document.getElementById('touch-keys').hidden"),
           "a desktop shows on-screen keys")


def phone_types_into_fields(page):
    """On a phone a tap on the panel's path field shows the page's own field with the path's
    text; what is typed there goes into the panel's field (Save as downloads under that name),
    and Enter there is the panel's Enter: the field is done and the page's field goes."""
    browser = page.browser
    with browser.downloads() as downloads:
        try:
            on_phone(page, "Conveyor belts")
            tap_button(page, "panel-toggle")
            state = panel_state(page)
            top = browser.canvas_origin()[1]
            visible = (PHONE_SCREEN[1] - top) / page_per_window_pixel(page) / state["scale"]
            scroll = page.control_point("Save as")[1] / state["scale"] + 40 - visible
            finger = window_point(page, page.control_point("Path"))
            draw_finger(page, (finger[0], 0.8 * PHONE_SCREEN[1]),
                        -scroll * state["scale"] * page_per_window_pixel(page))
            tap(page, window_point(page, page.control_point("Path")))
            browser.wait_for("!document.getElementById('text-entry').hidden")
            expect(browser.evaluate("document.activeElement.id") == "text-entry",
                   "the page's field did not take the focus")
            browser.page("Input.insertText", text="belts.json")
            page.frames_pass(3)
            tap(page, window_point(page, page.control_point("Save as")))
            browser.wait_for_file(os.path.join(downloads, "belts.json"))

            tap(page, window_point(page, page.control_point("Path")))
            browser.wait_for("!document.getElementById('text-entry').hidden")
            typed = browser.evaluate("document.getElementById('text-entry').value")
            expect(typed == "belts.json", "the page's field shows '%s'" % typed)
            browser.key("Enter")
            browser.wait_for("document.getElementById('text-entry').hidden")
        finally:
            browser.new_tab()


def save_as_offers_a_name(page):
    """Save as with no name puts the scene's own name in the field, and a second click saves
    under it."""
    browser = page.browser
    with browser.downloads() as downloads:
        page.open("Conveyor belts")
        page.click_control("Save as")
        page.click_control("Save as")
        browser.wait_for_file(os.path.join(downloads, "conveyor-belts.json"))


TEXT_COLOUR = (230, 153, 153)


def path_span(picture, width):
    """The left and right ends of Trajectories' yellow path as shares of the canvas's width."""
    box = picture.box((0, 0, picture.width, picture.height), lambda c: c == YELLOW)
    expect(box is not None, "no yellow path")
    return box[0] / width, box[2] / width


def portrait_shows_the_native_width(page):
    """An upright phone (375 x 667) starts Trajectories showing the width in metres the native
    window shows at start, and Home comes back to it: the path from the launcher to the target
    spans the same share of the canvas as of the desktop's scene; the text lines shrink to fit
    the width instead of being cut."""
    browser = page.browser
    page.open("Trajectories")
    page.wait(0.3)
    desktop = path_span(page.picture(), 952)
    try:
        on_phone(page, "Trajectories")
        page.wait(0.3)
        width = PHONE_SCREEN[0] * PHONE_SCREEN[2]
        picture = page.picture()
        phone = path_span(picture, width)
        expect(all(abs(a - b) < 0.03 for a, b in zip(desktop, phone)),
               "the path spans %.2f to %.2f of the phone's width, %.2f to %.2f on the desktop" %
               (phone + desktop))
        text = picture.box((0, 0, width, 120), lambda c: c == TEXT_COLOUR)
        expect(text is not None and text[2] < width - 2,
               "the text lines reach %s of %d pixels" % (text and text[2], width))
        browser.evaluate("document.getElementById('canvas').focus()")
        for key in "xxx":
            page.key(key)
        page.key("Home")
        page.wait(0.2)
        home = path_span(page.picture(), width)
        expect(all(abs(a - b) < 0.03 for a, b in zip(desktop, home)),
               "after Home the path spans %.2f to %.2f" % home)
    finally:
        browser.new_tab()


MINUS_BAND = (1015, 50, 30, 70)  # the "-" buttons of Vel Iters, Pos Iters and Hertz


def glyph_rows(picture, region):
    """The bright (text) pixels of the region, grouped into runs of rows: one group a glyph."""
    rows = sorted({y for _, y, c in picture.pixels(region) if min(c) > 200})
    groups = []
    for y in rows:
        if groups and y - groups[-1][-1] <= 2:
            groups[-1].append(y)
        else:
            groups.append([y])
    return [(group[0], group[-1]) for group in groups]


def panel_glyphs_at_every_scale(page):
    """The "-" of the Iters and Hertz spinners, one pixel thin, shows at every scale the page
    draws the window at (0.958, 0.857 at 1366 x 657, 0.83 and 0.74), not only at 1."""
    browser = page.browser
    page.open("Buoyancy")
    page.key("p")
    minus = glyph_rows(page.picture(), MINUS_BAND)
    expect(len(minus) == 3, "at full size the '-' buttons show %s" % minus)
    for viewport in [(1600, 730), (1366, 657), (1366, 638), (1366, 573)]:
        browser.set_viewport(*viewport)
        page.frames_pass(3)
        picture = page.picture()
        scale = picture.width / cdp.WINDOW_WIDTH
        for top, bottom in minus:
            region = (int(MINUS_BAND[0] * scale), int(top * scale) - 1, int(MINUS_BAND[2] * scale),
                      int((bottom - top + 1) * scale) + 3)
            brightest = max(max(c) for _, _, c in picture.pixels(region))
            expect(brightest > 140, "at %s (scale %.3f) the '-' at row %d is blank (brightest %d)"
                   % (viewport, scale, top, brightest))
    page.fit_canvas()


SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "serve.py")


def fetch(url, encoding):
    request = urllib.request.Request(url, headers={"Accept-Encoding": encoding} if encoding else {})
    with urllib.request.urlopen(request, timeout=30) as response:
        return response.headers, response.read()


def server_sends_gzip(page, site):
    """scripts/web.sh's server sends a file's gzipped copy, with Content-Encoding: gzip and the
    file's type, to a client that accepts gzip, the file as it is to one that does not; the page
    it serves runs."""
    server = subprocess.Popen([sys.executable, SERVER, "--port", "0", "--directory", site],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        url = re.search(r"http://\S+/", server.stdout.readline()).group(0)
        with open(os.path.join(site, "testbed.wasm"), "rb") as f:
            program = f.read()
        headers, body = fetch(url + "testbed.wasm", "br, gzip;q=0.8")
        expect(headers.get("Content-Encoding") == "gzip" and
               headers.get("Content-Type") == "application/wasm" and
               gzip.decompress(body) == program,
               "with gzip accepted: %s" % dict(headers))
        for refusing in ["", "gzip;q=0", "identity"]:
            headers, body = fetch(url + "testbed.wasm", refusing)
            expect(headers.get("Content-Encoding") is None and body == program,
                   "with Accept-Encoding '%s': %s" % (refusing, dict(headers)))
        headers, _ = fetch(url, "gzip")
        expect(headers.get("Content-Encoding") == "gzip" and
               headers.get("Content-Type").startswith("text/html"), "the page: %s" % dict(headers))
        served = cdp.TestbedPage(page.browser, url)
        served.open("Trajectories")
        wait_for_title(served, "Trajectories")
    finally:
        server.terminate()
        server.wait()


def main():
    site = served_folder(sys.argv[1])
    checks = [functools.partial(loading_picture_fits, site=site), files_wait_for_the_program,
              escape_twice_ends, wheel_zooms_in_proportion, page_width_and_density,
              addresses_of_files, functools.partial(server_sends_gzip, site=site),
              unchanged_frames_are_not_drawn, heavy_steps_take_one_a_frame, phone_drives_scenes,
              phone_types_into_fields, save_as_offers_a_name, portrait_shows_the_native_width,
              panel_glyphs_at_every_scale]
    try:
        return cdp.run_checks("screens", site, checks)
    finally:
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
