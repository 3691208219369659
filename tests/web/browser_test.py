"""The web page in headless Chromium, as a user meets it: every scene opens by its address and
draws, the panel answers real clicks, each scene's own keys do what they do in the native window,
the mouse drags bodies and slingshots bombs (and lets go wherever the button is released), touch
drags and pinches, scene files open from the picker, a drop or a link and Save as downloads,
Record downloads a clip, keys reach the scene only while it has the focus, Escape closes the
panel's list before two end the application, Back and Forward switch scenes, the page fits the
screen sharply, the scene keeps the native pace at any display rate, the page says so when there
is no WebGL2, and the console stays free of errors and warnings throughout. Every wait is on the
page's own state: steps taken, frames drawn, the list shown open, the title changed.
Usage: browser_test.py SITE_DIR [SCENEFILE_PROGRAM]"""

import functools
import json
import os
import shutil
import subprocess
import sys
import tempfile

import cdp
import scene_list
from cdp import expect

# Regions (x, y, width, height) of the 1152 x 720 canvas, as in the native window tests.
SCENE_REGION = (0, 0, 952, 720)
TITLE_REGION = (0, 0, 300, 20)
TEXT_LINES_REGION = (0, 20, 300, 30)
PANEL_REGION = (952, 0, 200, 720)
TEXT_COLOUR = (230, 153, 153)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
BLUE = (0, 0, 255)
CYAN = (0, 255, 255)
WHITE = (255, 255, 255)
YELLOW = (255, 255, 0)
AABB_COLOUR = (230, 76, 230)
# Outlines of dynamic bodies, awake and asleep.
BODY_COLOURS = {(230, 178, 178), (153, 153, 153)}

MOUSE_JOINT_COLOUR = (0, 255, 0)
TRACK_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Testbed",
                          "Data", "racetrack.json")
LIST_ROW_HEIGHT = 17
FIRST_LIST_ROW_Y = 59  # the first row of the opened list, when it shows the first scene

SCENES = scene_list.scene_names()


def not_black(colour):
    return max(colour) > 12


def is_colour(wanted):
    return lambda colour: colour == wanted


def is_body(colour):
    return colour in BODY_COLOURS


def title_width(picture):
    box = picture.box(TITLE_REGION, is_colour(TEXT_COLOUR))
    return 0 if box is None else box[2] - box[0] + 1


def status(page):
    return page.browser.evaluate("document.getElementById('status').textContent")


def wait_for_title(page, name):
    page.browser.wait_for("document.title.startsWith(%s)" % json.dumps(name))
    page.frames_pass(2)


def scenes_open_by_address(page):
    """Each scene's address starts that scene: its title in the text colour and as wide as its
    name in the 8-pixel font, its bodies drawn, the panel beside it, and the address kept;
    editing the address switches the running page to that scene."""
    for name in SCENES:
        page.open(name)
        page.wait(0.5)
        picture = page.picture()
        width = title_width(picture)
        expect(8 * len(name) - 8 <= width <= 8 * len(name),
               "%s: the title is %d pixels wide, not that of its name" % (name, width))
        drawn = sum(1 for _, _, c in picture.pixels((0, 40, 952, 680)) if not_black(c))
        expect(drawn > 2000, "%s: only %d pixels of the scene are drawn" % (name, drawn))
        panel = sum(1 for _, _, c in picture.pixels(PANEL_REGION) if not_black(c))
        expect(panel > 10000, "%s: no panel on the right" % name)
        expect(page.scene() == name, "%s: the address became '%s'" % (name, page.scene()))
        expect(name in page.title(), "%s: not in the page title" % name)
    page.browser.evaluate("location.hash = '#Trajectories'")
    wait_for_title(page, "Trajectories")
    expect(title_width(page.picture()) >= 8 * len("Trajectories") - 8,
           "editing the address to #Trajectories did not switch to it")
    page.open("topdown-car-race")
    expect(page.scene() == "Top-down car race", "a lower-case, dashed address found no scene")
    page.open("No such scene")
    expect(page.scene() == "Buoyancy", "an unknown address did not start the first scene")
    expect("No scene is called" in status(page), "an unknown address said '%s'" % status(page))


def panel_answers_clicks(page):
    """Quick clicks (press and release inside one frame) tick check boxes, pause and resume, and
    choose a scene from the list; the address follows the scene."""
    page.open("Buoyancy")
    before = page.picture()
    expect(before.count(TEXT_LINES_REGION, TEXT_COLOUR) < 20, "text lines before Statistics")
    page.click_control("Statistics")
    page.frames_pass(2)
    expect(page.picture().count(TEXT_LINES_REGION, TEXT_COLOUR) > 100,
           "a click on Statistics showed no statistics")
    page.click_control("Statistics")

    page.click_control("Pause")
    paused = page.picture()
    page.wait(0.5)
    expect(paused.changed(page.picture(), (0, 40, 952, 680)) == 0, "Pause did not stop the scene")
    page.click_control("Pause")
    page.wait(0.5)
    expect(paused.changed(page.picture(), (0, 40, 952, 680)) > 0, "Pause did not resume")

    page.click_control("AABBs")
    page.frames_pass(2)
    boxes = page.picture().count(SCENE_REGION, AABB_COLOUR)
    expect(boxes > 200, "ticking AABBs drew %d pixels of bounding boxes" % boxes)
    page.click_control("AABBs")

    page.click_control("Tests")
    page.browser.wait_for("Module._testbed_panel_list_open() !== 0")
    row = SCENES.index("Top-down car race")
    page.click(1000, FIRST_LIST_ROW_Y + LIST_ROW_HEIGHT * row)
    wait_for_title(page, "Top-down car race")
    expect(page.scene() == "Top-down car race", "the list chose '%s'" % page.scene())
    expect(title_width(page.picture()) > 8 * len("Top-down car race") - 8,
           "the chosen scene's title is not shown")


BOTTOM_HEADERS = ["Plot", "Open file", "Keys", "Level editor"]


def panel_layout(page):
    """The panel's layout log: its named controls and where they are."""
    page.control("Tests")  # the panel keeps its controls' places from now on
    return page.browser.evaluate("Module.ccall('testbed_panel_controls', 'string', [], [])")


def bottom_headers_answer(page):
    """On a desktop that also has a touch screen, where the on-screen keys' bar lies over the
    canvas's bottom edge, a click on each bottom section header opens it; a wheel turned over the
    panel with no motion there first (the pointer last seen over the scene) scrolls it."""
    browser = page.browser
    try:
        browser.new_tab()
        browser.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.open("Buoyancy")
        expect(not browser.evaluate("document.getElementById('touch-keys').hidden"),
               "a desktop with a touch screen shows no on-screen keys")
        for header in BOTTOM_HEADERS:
            closed = panel_layout(page)
            page.click_control(header)
            page.frames_pass(2)
            expect(panel_layout(page) != closed, "a click on '%s' did not open it" % header)
            page.click_control(header)
            page.frames_pass(2)
    finally:
        browser.new_tab()

    page.open("Buoyancy")
    page.click_control("Keys")
    page.scroll_panel(-120)
    top = page.control("Level editor")[1]
    browser.mouse("mouseMoved", 600, 600)
    page.frames_pass(2)
    for _ in range(3):
        browser.wheel(*cdp.PANEL_POINT, 120)
        page.frames_pass(2)
    expect(page.control("Level editor")[1] < top,
           "a wheel over the panel with the pointer last over the scene left it at y = %d" % top)


def laptop_screen(page):
    """In a window smaller than the canvas the page shows all of it, scaled down, and clicks
    land on the controls under the pointer."""
    browser = page.browser
    page.open("Buoyancy")
    browser.set_viewport(1024, 600)
    page.frames_pass(2)
    left, top, width, height = browser.canvas_box()
    expect(left >= 0 and top >= 0 and left + width <= 1024 and top + height <= 600,
           "the canvas (%d, %d, %d x %d) does not fit a 1024 x 600 window" %
           (left, top, width, height))
    expect(abs(width / height - 1.6) < 0.01, "the canvas lost its proportions")
    page.click_control("Statistics")
    page.fit_canvas()
    expect(page.picture().count(TEXT_LINES_REGION, TEXT_COLOUR) > 100,
           "a click on Statistics in the scaled page showed no statistics")


def common_keys(page):
    """Bracket keys switch scenes (and the address), z zooms to its limit, the wheel zooms on,
    a right drag pans with the cursor, p pauses."""
    browser = page.browser
    page.open("Buoyancy")
    page.key("[")
    wait_for_title(page, SCENES[-1])
    expect(page.scene() == SCENES[-1], "[ from the first scene chose '%s'" % page.scene())
    page.key("]")
    wait_for_title(page, SCENES[0])
    expect(page.scene() == SCENES[0], "] from the last scene chose '%s'" % page.scene())

    page.key("p")
    for _ in range(50):
        browser.key_down("z")
        browser.key_up("z")
    page.frames_pass(2)
    zoomed = page.picture()
    page.key("z")
    expect(zoomed.changed(page.picture(), SCENE_REGION) == 0, "z zoomed out past its limit")
    browser.wheel(400, 300, 100)
    page.frames_pass(2)
    expect(zoomed.changed(page.picture(), SCENE_REGION) > 0, "the wheel stopped at the key limit")

    page.key("Home")
    before = page.picture()
    browser.drag((400, 300), (500, 360), button="right")
    page.frames_pass(2)
    after = page.picture()
    old = before.box((0, 40, 940, 660), not_black)
    new = after.box((0, 40, 940, 660), not_black)
    dx, dy = new[2] - old[2], new[1] - old[1]
    expect(98 <= dx <= 102 and 58 <= dy <= 62,
           "a right drag of (100, 60) moved the picture by (%d, %d)" % (dx, dy))


def press_on_box(page, press):
    """Finds the box riding the centre wall of One-way walls with the scene paused, so that it
    is still there when press(centre) puts the pointer on it, then lets the scene run on."""
    page.key("p")
    box = page.picture().box((440, 505, 80, 30), is_body)
    expect(box is not None, "no box on the centre wall")
    centre = ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    press(centre)
    page.frames_pass(2)
    page.key("p")
    return box, centre


def mouse_drags_and_bombs(page):
    """A left drag on a body pulls it with the mouse joint; Shift + left drag shows the pending
    bomb in blue and releasing fires it from the start point."""
    browser = page.browser
    page.open("One-way walls")
    page.wait(1.0)

    def press(centre):
        browser.mouse("mouseMoved", *centre)
        browser.mouse("mousePressed", *centre, buttons=1)

    box, centre = press_on_box(page, press)
    for step in range(1, 11):
        browser.mouse("mouseMoved", centre[0], centre[1] - 12 * step, buttons=1)
        page.frames_pass(1)
    page.wait(0.5)
    held = page.picture()
    browser.mouse("mouseReleased", centre[0], centre[1] - 120)
    expect(held.count(SCENE_REGION, MOUSE_JOINT_COLOUR) > 10, "no mouse joint drawn while dragging")
    lifted = held.box((420, 280, 120, 200), is_body)
    expect(lifted is not None and lifted[1] < box[1] - 60,
           "the dragged box did not follow the mouse up")

    page.open("Buoyancy")
    page.key("Home")
    browser.key_down("Shift")
    browser.mouse("mouseMoved", 470, 120, modifiers=8)
    browser.mouse("mousePressed", 470, 120, modifiers=8, buttons=1)
    browser.mouse("mouseMoved", 520, 160, modifiers=8, buttons=1)
    page.frames_pass(2)
    spawning = page.picture()
    browser.mouse("mouseReleased", 520, 160, modifiers=8)
    browser.key_up("Shift")
    page.wait(0.3)
    fired = page.picture()
    expect(spawning.count(SCENE_REGION, BLUE) > 0, "no pending bomb while shift-dragging")
    expect(fired.count(SCENE_REGION, BLUE) == 0, "the pending bomb stayed after release")
    expect(spawning.changed(fired, (440, 90, 60, 60)) > 20, "no bomb at the start point")


def release_outside_ends_drag(page):
    """A button released outside the canvas ends its drag, as in the native window: back over
    the canvas with no button held, no body follows the cursor and the view does not pan."""
    browser = page.browser
    page.open("Conveyor belts")
    page.wait(1.0)
    circle = page.picture().box((203, 380, 300, 250), is_body)
    expect(circle is not None, "no circle on the belt")
    start = ((circle[0] + circle[2]) // 2, (circle[1] + circle[3]) // 2)
    browser.mouse("mouseMoved", *start)
    browser.mouse("mousePressed", *start, buttons=1)
    for y in range(start[1], 100, -40):
        browser.mouse("mouseMoved", start[0], y, buttons=1)
        page.frames_pass(1)
    expect(page.picture().count(SCENE_REGION, MOUSE_JOINT_COLOUR) > 10, "no drag started")
    below = (start[0], cdp.WINDOW_HEIGHT + 8)
    browser.mouse("mouseMoved", *below, buttons=1)
    browser.mouse("mouseReleased", *below)
    browser.mouse("mouseMoved", 600, 200)
    page.wait(0.3)
    joint = page.picture().count(SCENE_REGION, MOUSE_JOINT_COLOUR)
    expect(joint == 0, "the drag went on after the release below the canvas (%d pixels of the "
           "mouse joint)" % joint)

    page.key("p")
    browser.drag((400, 300), (500, 300), button="right")
    browser.mouse("mouseMoved", 400, cdp.WINDOW_HEIGHT + 8, buttons=2)
    browser.mouse("mouseReleased", 400, cdp.WINDOW_HEIGHT + 8, button="right")
    page.frames_pass(2)
    released = page.picture()
    browser.mouse("mouseMoved", 300, 200)
    page.frames_pass(2)
    expect(released.changed(page.picture(), SCENE_REGION) == 0,
           "the view went on panning after the right button was released below the canvas")


def touch_drags_and_pinches(page):
    """One finger on a body drags it with the mouse joint; two fingers pinch to zoom out and
    spread to zoom in; one finger on no body pans; a tap on the panel clicks where the finger
    is."""
    browser = page.browser
    page.open("One-way walls")
    page.wait(1.0)
    box, centre = press_on_box(page, lambda centre: browser.touch("touchStart", [centre]))
    for step in range(1, 11):
        browser.touch("touchMove", [(centre[0], centre[1] - 12 * step)])
        page.frames_pass(1)
    page.wait(0.5)
    held = page.picture()
    browser.touch("touchEnd", [])
    expect(held.count(SCENE_REGION, MOUSE_JOINT_COLOUR) > 10, "a one-finger drag drew no joint")
    lifted = held.box((420, 280, 120, 200), is_body)
    expect(lifted is not None and lifted[1] < box[1] - 60,
           "the touched box did not follow the finger up")

    page.key("p")
    page.frames_pass(2)

    def width():
        box = page.picture().box((0, 40, 940, 660), not_black)
        return box[2] - box[0]

    def pinch(start_spread, end_spread):
        centre = (470, 300)
        for step in range(9):
            half = (start_spread + (end_spread - start_spread) * step / 8) / 2
            points = [(centre[0] - half, centre[1]), (centre[0] + half, centre[1])]
            browser.touch("touchStart" if step == 0 else "touchMove", points)
            page.frames_pass(1)
        browser.touch("touchEnd", [])
        page.frames_pass(2)

    before = width()
    pinch(300, 100)
    pinched = width()
    expect(pinched < 0.7 * before, "pinching did not zoom out: %d pixels wide, then %d" %
           (before, pinched))
    pinch(100, 300)
    spread = width()
    expect(abs(spread - before) < 0.15 * before, "spreading did not zoom back in: %d pixels "
           "wide, then %d, then %d" % (before, pinched, spread))

    old = page.picture().box((0, 40, 940, 660), not_black)
    browser.touch("touchStart", [(300, 120)])
    for step in range(1, 9):
        browser.touch("touchMove", [(300 + 10 * step, 120)])
        page.frames_pass(1)
    browser.touch("touchEnd", [])
    page.frames_pass(2)
    new = page.picture().box((0, 40, 940, 660), not_black)
    expect(75 <= new[2] - old[2] <= 85, "a one-finger drag of 80 pixels on no body moved the "
           "picture by %d" % (new[2] - old[2]))

    statistics = page.picture().count(TEXT_LINES_REGION, TEXT_COLOUR)
    browser.touch("touchStart", [page.control_point("Statistics")])
    browser.touch("touchEnd", [])
    page.frames_pass(3)
    expect(page.picture().count(TEXT_LINES_REGION, TEXT_COLOUR) > statistics + 100,
           "a tap on Statistics showed no statistics")


def served_folder(site):
    """The site with a scene file beside it, under levels/."""
    site = os.path.abspath(site)
    folder = tempfile.mkdtemp(prefix="testbed-site-")
    for name in os.listdir(site):
        os.symlink(os.path.join(site, name), os.path.join(folder, name))
    os.mkdir(os.path.join(folder, "levels"))
    shutil.copy(TRACK_FILE, os.path.join(folder, "levels", "track.json"))
    with open(os.path.join(folder, "levels", "broken.json"), "w") as f:
        f.write('{"world": [1, 2')
    return folder


def file_input_node(browser):
    document = browser.page("DOM.getDocument")["root"]["nodeId"]
    return browser.page("DOM.querySelector", nodeId=document, selector="#file-input")["nodeId"]


def drop_file(page, name, text):
    page.browser.evaluate(
        "(() => { const data = new DataTransfer();"
        " data.items.add(new File([%s], %s, {type: 'application/json'}));"
        " document.getElementById('canvas').dispatchEvent(new DragEvent('drop',"
        " {dataTransfer: data, bubbles: true, cancelable: true})); })()"
        % (json.dumps(text), json.dumps(name)))


def scene_files(page, scenefile):
    """Open file… runs the picked file and a dropped one; the address, the title and the key
    line follow, Back returns to the scene before; ?file= opens a file the site serves, a file
    from elsewhere is refused; a broken file changes nothing and says why; Save as downloads a
    document the scene-file tool accepts."""
    browser = page.browser
    page.open("Buoyancy")
    browser.page("DOM.setFileInputFiles", files=[os.path.abspath(TRACK_FILE)],
                 nodeId=file_input_node(browser))
    wait_for_title(page, "racetrack.json")
    expect(browser.evaluate("location.hash") == "#file=racetrack.json",
           "a picked file's address is %s" % browser.evaluate("location.hash"))
    page.wait(0.3)
    drawn = sum(1 for _, _, c in page.picture().pixels((0, 40, 952, 680)) if not_black(c))
    expect(drawn > 2000, "the picked file drew %d pixels" % drawn)
    browser.evaluate("history.back()")
    wait_for_title(page, "Buoyancy")
    expect(page.scene() == "Buoyancy", "Back after a file went to '%s'" % page.scene())

    with open(TRACK_FILE) as f:
        drop_file(page, "dropped.json", f.read())
    wait_for_title(page, "dropped.json")
    expect(browser.evaluate("location.hash") == "#file=dropped.json", "no address for a drop")
    noted = len(browser.console)
    drop_file(page, "broken.json", '{"world": [1, 2')
    page.frames_pass(2)
    # The scene-file library's own report of the refusal, which the page shows in its status.
    del browser.console[noted:]
    expect("broken.json" in status(page), "a broken drop said '%s'" % status(page))
    expect(page.title().startswith("dropped.json"), "a broken drop replaced the running file")

    page.open(ready=False, query="?file=levels/track.json")
    page.wait_until_running()
    wait_for_title(page, "track.json")
    expect(browser.evaluate("location.search") == "?file=levels%2Ftrack.json",
           "a served file's address became %s" % browser.evaluate("location.search"))
    page.open(ready=False, query="?file=http://example.invalid/x.json")
    page.wait_until_running()
    browser.wait_for("document.getElementById('status')?.textContent.includes('only scene')")
    expect(page.title().startswith("Buoyancy"), "a foreign file replaced the scene")

    page.open(ready=False, scene="file=racetrack.json")
    page.wait_until_running()
    expect("choose it again" in status(page), "a reload of a picked file said '%s'" % status(page))

    # The scene-file library's notes on the files opened (warm starting and the like), printed
    # as the native programs print them.
    browser.console[:] = [m for m in browser.console if ": Note: " not in m[1]]
    if scenefile is None:
        return
    with browser.downloads() as downloads:
        page.open("Conveyor belts")
        page.click_control("Path")
        for character in "belts.json":
            page.key(character)
        page.click_control("Save as")
        saved = os.path.join(downloads, "belts.json")
        browser.wait_for_file(saved)
        check = subprocess.run([scenefile, "check", saved], capture_output=True, text=True)
        expect(check.returncode == 0, "scenefile check refused the download: %s" % check.stderr)


def record_downloads_a_clip(page):
    """The Scene section's Record with Seconds at 1 downloads the next second of the scene as an
    animated GIF named after it: frames of the scene viewport adding up to 100 hundredths, 30 of
    them but for the page's frames that took two steps at once, which stand for both."""
    browser = page.browser
    with browser.downloads(prefix="testbed-clips-") as downloads:
        page.open("One-way walls")
        page.click_control("Scene file")
        page.click_control("Scene")
        page.frames_pass(2)
        page.click_control("Seconds")
        page.key("1")
        page.click_control("Record")
        clip = os.path.join(downloads, "one-way-walls.gif")
        browser.wait_for_file(clip)
        frames = subprocess.run(["identify", "-format", "%T %wx%h\n", clip], capture_output=True,
                                text=True, check=True).stdout.split()
        delays, sizes = frames[0::2], set(frames[1::2])
        expect(25 <= len(delays) <= 30, "the clip has %d frames: %s" % (len(delays), delays))
        expect(sum(int(d) for d in delays) == 100,
               "the clip's delays add up to %d hundredths, not 100" % sum(int(d) for d in delays))
        expect(sizes == {"952x720"}, "the clip's frames are %s, not the viewport's 952x720" % sizes)
        expect(browser.evaluate("Module.FS.analyzePath('one-way-walls.gif').exists") is False,
               "the page kept the clip in its memory")


def keys_need_focus(page):
    """Keys reach the scene only while the canvas has the focus: with the focus elsewhere ] does
    not switch and nothing scrolls; with it, space and the arrows do not scroll the page; Tab
    moves the focus on."""
    browser = page.browser
    page.open("Buoyancy")
    browser.evaluate("document.getElementById('canvas').blur(); "
                     "document.querySelector('aside').click()")
    for key in ["]", " ", "ArrowDown", "PageDown"]:
        page.key(key)
    page.wait(0.2)
    expect(page.title().startswith("Buoyancy"), "] without the focus switched to %s" % page.title())
    scrolled = browser.evaluate("[scrollX, scrollY, document.querySelector('aside').scrollTop]")
    expect(scrolled == [0, 0, 0], "keys without the focus scrolled the page: %s" % scrolled)

    browser.evaluate("document.getElementById('canvas').focus()")
    for key in [" ", "ArrowDown", "PageDown", "End"]:
        page.key(key)
    scrolled = browser.evaluate("[scrollX, scrollY]")
    expect(scrolled == [0, 0], "keys for the scene scrolled the page: %s" % scrolled)
    page.key("Tab")
    expect(browser.evaluate("document.activeElement.id") != "canvas", "Tab kept the focus")


def escape_closes_list_then_ends(page):
    """Escape with the scene list open closes the list and the application runs on; two Escapes
    then end it, frames stop, and Start again starts it afresh."""
    browser = page.browser
    page.open("Buoyancy")
    page.click_control("Tests")
    browser.wait_for("Module._testbed_panel_list_open() !== 0")
    page.key("Escape")
    browser.wait_for("Module._testbed_panel_list_open() === 0")
    page.wait(0.2)
    expect("ended" not in status(page), "Escape on the open list ended the application")

    for _ in range(2):
        browser.key("Escape")
    browser.wait_for("document.getElementById('status')?.textContent.includes('ended')")
    frames = page.frames()
    browser.evaluate("new Promise(done => requestAnimationFrame(() => "
                     "requestAnimationFrame(() => requestAnimationFrame(done))))")
    expect(page.frames() == frames, "frames went on after Escape")
    expect(browser.evaluate("!document.getElementById('start-again').hidden"),
           "no Start again button")
    browser.evaluate("document.getElementById('start-again').click()")
    page.wait_until_running()
    expect(page.scene() == "Buoyancy", "Start again began %s" % page.scene())


def history_switches_scenes(page):
    """Each switch is a history entry: Back and Forward switch scenes; an unknown name in the
    address says so and the address shows what runs."""
    browser = page.browser
    page.open("Buoyancy")
    page.key("]")
    wait_for_title(page, SCENES[1])
    page.key("]")
    wait_for_title(page, SCENES[2])
    browser.evaluate("history.back()")
    wait_for_title(page, SCENES[1])
    expect(page.scene() == SCENES[1], "Back showed the address of '%s'" % page.scene())
    browser.evaluate("history.back()")
    wait_for_title(page, SCENES[0])
    browser.evaluate("history.forward()")
    wait_for_title(page, SCENES[1])
    browser.evaluate("location.hash = '#NoSuchScene'")
    browser.wait_for("document.getElementById('status')?.textContent.includes('NoSuchScene')")
    expect(page.scene() == SCENES[1], "the address says '%s' for %s" % (page.scene(), SCENES[1]))


def page_fits_the_screen(page):
    """At 1366 x 657 the whole page shows without scrolling; at twice the pixel density lines
    are drawn one device pixel wide (sharp), not stretched; a larger window shows a larger
    canvas."""
    browser = page.browser
    page.open("Buoyancy")
    browser.set_viewport(1366, 657)
    page.frames_pass(2)
    sizes = browser.evaluate("[document.documentElement.scrollWidth, "
                             "document.documentElement.scrollHeight, innerWidth, innerHeight]")
    expect(sizes[0] <= sizes[2] and sizes[1] <= sizes[3], "the page scrolls at 1366 x 657: %s" %
           sizes)
    left, top, width, height = browser.canvas_box()
    expect(top + height <= 657 and left + width <= 1366, "the canvas is cut at 1366 x 657")

    browser.set_viewport(2560, 1440)
    page.frames_pass(2)
    expect(browser.canvas_box()[2] > 1800, "the canvas stays %d wide at 2560 x 1440" %
           browser.canvas_box()[2])

    page.fit_canvas(scale=2)
    page.key("p")
    page.frames_pass(2)
    picture = page.picture()
    expect(picture.width == 2 * cdp.WINDOW_WIDTH, "the screenshot is %d wide" % picture.width)
    # The ground's top edge: one row of its outline colour, not two rows blended.
    column = [picture.pixel(800, y) for y in range(1200, 1350)]
    outline = [y for y, c in enumerate(column) if c[1] > 150 and c[0] < 150]
    expect(outline and len(outline) <= 2 and all(
        column[y] == column[outline[0]] for y in outline),
        "the ground's edge at DPR 2 is %s" % [column[y] for y in outline])
    page.fit_canvas()


PHONE_SCREEN = (375, 667, 2)  # CSS pixels and device pixels per CSS pixel
PANEL_BACKGROUND = (14, 14, 14)  # the panel over the black of the scene


def panel_state(page):
    return json.loads(page.browser.evaluate("Module.ccall('testbed_panel_state', 'string', [], "
                                            "[])"))


def page_per_window_pixel(page):
    return page.browser.canvas_box()[2] / page.browser.evaluate("layout.width")


def phone_point(page, point):
    """Where a control of the docked panel (at point of the native-sized window) is on the page
    of a phone: at the same place in the panel, scaled and scrolled."""
    state = panel_state(page)
    left, top = page.browser.canvas_origin()
    scale = page_per_window_pixel(page)
    return (left + scale * (state["left"] + state["scale"] * (point[0] - PANEL_REGION[0])),
            top + scale * state["scale"] * (point[1] - state["scroll"]))


def window_point(page, point):
    """Where a point of the window is on the page, however large the page shows the window."""
    left, top = page.browser.canvas_origin()
    scale = page_per_window_pixel(page)
    return left + scale * point[0], top + scale * point[1]


def tap(page, point):
    page.browser.touch_page("touchStart", [point])
    page.browser.touch_page("touchEnd", [])
    page.frames_pass(3)


def tap_button(page, element):
    left, top, width, height = page.browser.element_box(element)
    tap(page, (left + width / 2, top + height / 2))


def draw_finger(page, start, dy):
    """A finger drawn dy CSS pixels down (up when negative) from start, a frame per move."""
    steps = 8
    page.browser.touch_page("touchStart", [start])
    for step in range(1, steps + 1):
        page.browser.touch_page("touchMove", [(start[0], start[1] + dy * step / steps)])
        page.frames_pass(1)
    page.browser.touch_page("touchEnd", [])
    page.frames_pass(2)


def run_length(picture, x, y, inside):
    """The height of the run of pixels for which inside(colour) in column x through row y."""
    top = bottom = y
    while top > 0 and inside(picture.pixel(x, top - 1)):
        top -= 1
    while bottom + 1 < picture.height and inside(picture.pixel(x, bottom + 1)):
        bottom += 1
    return bottom - top + 1


def phone_panel(page):
    """On a phone (375 x 667 at twice the density, touch) the scene fills the screen below the
    page's buttons; the Panel button opens the panel over the scene with text and controls large
    enough to read and tap, as the picture measures too; a finger drawn up the panel scrolls it;
    every tap on Pause pauses or resumes; a tap opens the scene list and one chooses a scene; the
    button closes the panel and the scene has the whole screen again."""
    browser = page.browser
    width, height, density = PHONE_SCREEN
    browser.emulate_phone(width, height, density)
    try:
        page.open("Buoyancy", ready=False)
        page.wait_until_running()
        page.frames_pass(2)
        left, top, shown_width, shown_height = browser.canvas_box()
        expect(left == 0 and shown_width == width and top + shown_height == height,
               "the canvas (%d, %d, %d x %d) does not fill the phone's screen" %
               (left, top, shown_width, shown_height))
        expect(browser.evaluate("document.documentElement.scrollHeight") <= height,
               "the page scrolls on the phone")
        expect(panel_state(page)["left"] == browser.evaluate("layout.width"),
               "the panel shows before it is asked for")
        expect(page.picture().count((0, 0, 2 * width, 2 * height), PANEL_BACKGROUND) == 0,
               "a panel is drawn before it is asked for")

        tap_button(page, "panel-toggle")
        state = panel_state(page)
        font = state["font"] * page_per_window_pixel(page)
        frame = state["frame"] * page_per_window_pixel(page)
        expect(font >= 11 and frame >= 28, "the panel's text is %.1f CSS pixels tall and its "
               "controls %.1f" % (font, frame))

        # Pause 40 panel pixels above the screen's bottom.
        visible = shown_height / page_per_window_pixel(page) / state["scale"]
        scroll = page.control_point("Pause")[1] / state["scale"] + 40 - visible
        finger = window_point(page, page.control_point("Pause"))
        draw_finger(page, (finger[0], 0.8 * height), -scroll * state["scale"] *
                    page_per_window_pixel(page))
        scrolled = panel_state(page)["scroll"]
        expect(abs(scrolled - scroll) <= 1, "a finger drawn %d panel pixels up scrolled the panel "
               "by %d" % (scroll, scrolled))

        pause = window_point(page, page.control_point("Pause"))
        picture = page.picture()
        button = run_length(picture, round(density * (pause[0] - 60)),
                            round(density * (pause[1] - top)),
                            lambda colour: colour != PANEL_BACKGROUND) / density
        label = picture.box((round(density * (pause[0] - 40)),
                             round(density * (pause[1] - top - frame / 2)),
                             round(density * 80), round(density * frame)),
                            lambda colour: min(colour) > 150)
        expect(label is not None, "no label on Pause")
        text = (label[3] - label[1] + 1) / density
        expect(abs(button - frame) <= 1, "Pause is %.1f CSS pixels tall in the picture, the panel "
               "says %.1f" % (button, frame))
        expect(11 <= text <= font, "the label Pause is %.1f CSS pixels tall in the picture (its "
               "font %.1f)" % (text, font))

        answered = 0
        for _ in range(10):
            for wanted in (1, 0):
                tap(page, pause)
                answered += page.browser.evaluate("Module._testbed_paused()") == wanted
        expect(answered == 20, "%d of 20 taps on Pause paused or resumed" % answered)
        print("phone: the panel's font %.1f CSS pixels (the label Pause %.1f in the picture), its "
              "controls %.1f (Pause %.1f in the picture); %d of 20 taps on Pause answered" %
              (font, text, frame, button, answered))

        draw_finger(page, (finger[0], 0.2 * height), 0.6 * height)
        expect(panel_state(page)["scroll"] == 0, "a finger drawn down left the panel scrolled")
        tap(page, window_point(page, page.control_point("Tests")))
        browser.wait_for("Module._testbed_panel_list_open() !== 0")
        row = SCENES.index("Top-down car race")
        tap(page, phone_point(page, (1000, FIRST_LIST_ROW_Y + LIST_ROW_HEIGHT * row)))
        wait_for_title(page, "Top-down car race")

        covered = page.picture().count((0, 0, 2 * width, 2 * height), PANEL_BACKGROUND)
        tap_button(page, "panel-toggle")
        expect(panel_state(page)["left"] == browser.evaluate("layout.width"),
               "the panel's button did not close it")
        uncovered = page.picture().count((0, 0, 2 * width, 2 * height), PANEL_BACKGROUND)
        expect(covered > 100000 and uncovered == 0, "the panel covered %d pixels open and %d "
               "closed" % (covered, uncovered))
    finally:
        browser.new_tab()


def pace_holds_at_any_display_rate(page):
    """With the display's frames at 30 and 120 a second (a page clock the test drives), ten
    seconds take 625 steps, within 5 %; at 10 a second a frame takes at most 4 steps."""
    for rate, wanted in [(30, 625), (120, 625), (10, 400)]:
        page.open("Buoyancy", add_script=FAKE_DISPLAY, ready=False)
        page.browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true")
        page.browser.evaluate("window.testDisplay.run(5, %f)" % (1000 / rate))
        before = page.steps()
        page.browser.evaluate("window.testDisplay.run(%d, %f)" % (10 * rate, 1000 / rate))
        steps = page.steps() - before
        expect(abs(steps - wanted) <= 0.05 * wanted,
               "%d frames a second took %d steps in 10 s, not %d" % (rate, steps, wanted))


# A display the test drives: requestAnimationFrame and the page's clock move only when told, and
# each read of the clock costs window.clockCost ms (none unless a test sets it).
FAKE_DISPLAY = """
(() => {
  let now = 0;
  let callbacks = [];
  window.clockCost = 0;
  performance.now = () => (now += window.clockCost);
  window.requestAnimationFrame = callback => { callbacks.push(callback); return callbacks.length; };
  window.cancelAnimationFrame = () => {};
  window.testDisplay = {
    run(frames, interval) {
      for (let i = 0; i < frames; ++i) {
        now += interval;
        const due = callbacks;
        callbacks = [];
        due.forEach(callback => callback(now));
      }
    },
  };
})();
"""


def loading_shows_progress(page, site):
    """The progress bar measured the program's download to its end and is hidden once the scene
    runs; the poster the canvas shows meanwhile is on the site."""
    page.open("Buoyancy")
    shown = page.browser.evaluate("(() => { const bar = document.getElementById('progress');"
                                  " return [bar.value, bar.max, bar.hidden]; })()")
    size = os.path.getsize(os.path.join(site, "testbed.wasm"))
    expect(shown == [size, size, True], "the progress bar shows %s for %d bytes" % (shown, size))
    expect(os.path.getsize(os.path.join(site, "poster.png")) > 1000, "no poster")


def profile_times_steps(page):
    """The physics library's step timings are real in the browser: a step of a scene with
    bodies takes more than no time."""
    page.open("Buoyancy")
    # A small scene steps in less than the browser clock's resolution (coarsened to 0.1 ms
    # without cross-origin isolation), so most steps read 0: wait for one that does not, over
    # many steps. A timer that always reads 0 times out.
    try:
        page.browser.wait_for("Module._testbed_step_milliseconds() > 0")
    except cdp.ProtocolError:
        expect(False, "every step timing read 0")


def hold(page, key, seconds):
    """Holds a key down for as many frames as the seconds hold at 60 frames a second."""
    page.browser.key_down(key)
    page.wait(seconds)
    page.browser.key_up(key)


def race_drives(page):
    """The race loads its track from racetrack.json in the page's file system (a failed load
    prints its message as a console error, which the run refuses), and w drives."""
    browser = page.browser
    page.open("Top-down car race")
    speed_line = (0, 35, 200, 13)
    start = page.picture()
    expect(start.count(speed_line, TEXT_COLOUR) > 20, "no speed text")
    hold(page, "w", 0.7)
    driving = page.picture()
    expect(start.changed(driving, SCENE_REGION) > 2000, "holding w did not move the view")
    expect(start.changed(driving, speed_line) > 10, "the speed text did not change")


def sticky_fires(page):
    browser = page.browser
    page.open("Sticky projectiles")
    for _ in range(10):
        page.key("ArrowLeft")
    for _ in range(4):
        page.key("ArrowUp")
    page.wait(0.5)
    post = (480, 530, 90, 140)
    expect(page.picture().count((60, 580, 60, 40), RED) > 5, "no red fletching on the arrow")
    expect(page.picture().count(post, RED) == 0, "an arrow in the post before firing")
    page.key("q")
    page.wait(1.5)
    expect(page.picture().count(post, RED) > 5, "q fired no arrow into the post")


def trajectories_speed(page):
    browser = page.browser
    page.open("Trajectories")
    start = page.picture()
    expect(start.count(SCENE_REGION, YELLOW) > 40, "no yellow path")
    hit = start.box(SCENE_REGION, is_colour(CYAN))
    expect(hit is not None, "no cyan hit point")
    for _ in range(15):
        page.key("a")
    page.wait(0.3)
    moved = page.picture().box(SCENE_REGION, is_colour(CYAN))
    expect(moved is not None and moved[0] - hit[0] > 40,
           "a moved the hit point from x = %d to %s" % (hit[0], moved and moved[0]))


def conveyor_drives(page):
    browser = page.browser
    page.open("Conveyor belts")
    page.wait(1.5)
    circle_area = (203, 380, 300, 250)
    resting = page.picture().box(circle_area, is_body)
    hold(page, "q", 1.5)
    page.wait(0.5)
    driven = page.picture().box(circle_area, is_body)
    expect(resting[0] - driven[0] > 40, "q moved the circle from x = %d to x = %d" %
           (resting[0], driven[0]))


def hovercar_moves(page):
    browser = page.browser
    page.open("Hovercar suspension")
    page.wait(2.0)
    ray = page.picture().box(SCENE_REGION, is_colour(WHITE))
    expect(ray is not None and ray[3] - ray[1] > 30, "no white ray under the car")
    hold(page, "d", 0.8)
    pushed = page.picture().box(SCENE_REGION, is_colour(WHITE))
    expect(pushed[0] - ray[0] > 40, "d moved the ray from x = %d to x = %d" % (ray[0], pushed[0]))
    hold(page, "w", 1.5)
    lifted = page.picture().box(SCENE_REGION, is_colour(WHITE))
    expect(pushed[1] - lifted[1] > 40, "w moved the ray's top from y = %d to y = %d" %
           (pushed[1], lifted[1]))


def platform_game_walks(page):
    """d walks the player right while it is held, and no further once it is let go, until the
    solid side of a wall stops it."""
    browser = page.browser
    page.open("One-way walls example")
    player_area = (203, 520, 190, 120)
    browser.key_down("d")
    page.wait(0.3)
    browser.key_up("d")
    page.wait(0.3)
    released = page.picture().box(player_area, is_body)
    page.wait(0.5)
    later = page.picture().box(player_area, is_body)
    expect(released == later, "the player walked on after d was let go: %s, then %s" %
           (released, later))
    start = later
    hold(page, "d", 2.0)
    walked = page.picture().box(player_area, is_body)
    # Two seconds take the player from wherever the first steps left it to the wall.
    expect(walked[0] - start[0] > 40 and walked[2] >= 320,
           "d moved the player from x = %d to x = %d" % (start[0], walked[0]))
    expect(walked[2] <= 333, "the player walked into the solid side of a wall")


def boat_sprays(page):
    browser = page.browser
    page.open("Buoyancy - boat")
    page.wait(2.0)
    spray_region = (40, 372, 300, 60)
    sea = (32, 58, 32)

    def spray(picture):
        return sum(1 for _, _, c in picture.pixels(spray_region)
                   if not_black(c) and max(abs(a - b) for a, b in zip(c, sea)) > 10)

    expect(spray(page.picture()) < 50, "spray behind the boat before driving")
    hold(page, "a", 2.0)
    expect(spray(page.picture()) > 300, "holding a threw no spray")


def no_webgl2_message(page):
    """A browser without WebGL2 gets a clear message instead of a broken canvas."""
    browser = page.browser
    page.open(ready=False, add_script=(
        "const original = HTMLCanvasElement.prototype.getContext;"
        "HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {"
        "  return kind === 'webgl2' ? null : original.call(this, kind, ...rest); };"))
    browser.wait_for("document.getElementById('status')?.textContent.includes('WebGL2')")
    status = browser.evaluate("document.getElementById('status').textContent")
    expect("WebGL2" in status, "no WebGL2 message, the status says '%s'" % status)
    expect(browser.evaluate("typeof Module._testbed_frame_count") == "undefined",
           "the application was started without WebGL2")


CHECKS = [scenes_open_by_address, panel_answers_clicks, bottom_headers_answer, laptop_screen,
          common_keys, mouse_drags_and_bombs, release_outside_ends_drag, touch_drags_and_pinches,
          keys_need_focus, escape_closes_list_then_ends, history_switches_scenes,
          page_fits_the_screen, phone_panel, pace_holds_at_any_display_rate, profile_times_steps,
          race_drives, sticky_fires, trajectories_speed, conveyor_drives, hovercar_moves,
          platform_game_walks, boat_sprays, record_downloads_a_clip]


def main():
    site = served_folder(sys.argv[1])
    scenefile = sys.argv[2] if len(sys.argv) > 2 and os.path.exists(sys.argv[2]) else None
    checks = CHECKS + [functools.partial(loading_shows_progress, site=site),
                       functools.partial(scene_files, scenefile=scenefile), no_webgl2_message]
    try:
        return cdp.run_checks("browser", site, checks)
    finally:
        shutil.rmtree(site, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
