"""The web page in headless Chromium, as a user meets it: every scene opens by its address and
draws, the panel answers real clicks, each scene's own keys do what they do in the native window,
the mouse drags bodies and slingshots bombs, the page says so when there is no WebGL2, and the
console stays free of errors and warnings throughout.
Usage: browser_test.py SITE_DIR"""

import sys
import traceback
import urllib.parse

import cdp
import scene_list

# Regions (x, y, width, height) of the 1152 x 720 canvas, as in the native window tests.
SCENE_REGION = (0, 0, 952, 720)
TITLE_REGION = (0, 0, 300, 20)
TEXT_LINES_REGION = (0, 20, 300, 30)
PANEL_REGION = (952, 0, 200, 720)
SCENE_LIST_REGION = (957, 22, 190, 24)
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

# Panel controls, in canvas pixels.
SCENE_LIST = (1050, 34)
STATISTICS_BOX = (975, 435)
AABBS_BOX = (975, 297)
PAUSE_BUTTON = (1050, 501)
QUIT_BUTTON = (1050, 570)
LIST_ROW_HEIGHT = 17
FIRST_LIST_ROW_Y = 59  # the first row of the opened list, when it shows the first scene

SCENES = scene_list.scene_names()


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def not_black(colour):
    return max(colour) > 12


def is_colour(wanted):
    return lambda colour: colour == wanted


def is_body(colour):
    return colour in BODY_COLOURS


def title_width(picture):
    box = picture.box(TITLE_REGION, is_colour(TEXT_COLOUR))
    return 0 if box is None else box[2] - box[0] + 1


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
        expect(name in page.browser.evaluate("document.title"), "%s: not in the page title" % name)
    page.browser.evaluate("location.hash = '#Trajectories'")
    page.wait(0.5)
    expect(title_width(page.picture()) >= 8 * len("Trajectories") - 8,
           "editing the address to #Trajectories did not switch to it")
    page.open("topdown-car-race")
    expect(page.scene() == "Top-down car race", "a lower-case, dashed address found no scene")
    page.open("No such scene")
    expect(page.scene() == "Buoyancy", "an unknown address did not start the first scene")


def panel_answers_clicks(page):
    """Quick clicks (press and release inside one frame) tick check boxes, pause and resume, and
    choose a scene from the list; the address follows the scene."""
    browser = page.browser
    page.open("Buoyancy")
    before = page.picture()
    expect(before.count(TEXT_LINES_REGION, TEXT_COLOUR) < 20, "text lines before Statistics")
    browser.click(*STATISTICS_BOX)
    page.wait(0.4)
    expect(page.picture().count(TEXT_LINES_REGION, TEXT_COLOUR) > 100,
           "a click on Statistics showed no statistics")
    browser.click(*STATISTICS_BOX)

    browser.click(*PAUSE_BUTTON)
    page.wait(0.3)
    paused = page.picture()
    page.wait(0.5)
    expect(paused.changed(page.picture(), (0, 40, 952, 680)) == 0, "Pause did not stop the scene")
    browser.click(*PAUSE_BUTTON)
    page.wait(0.5)
    expect(paused.changed(page.picture(), (0, 40, 952, 680)) > 0, "Pause did not resume")

    browser.click(*AABBS_BOX)
    page.wait(0.3)
    boxes = page.picture().count(SCENE_REGION, AABB_COLOUR)
    expect(boxes > 200, "ticking AABBs drew %d pixels of bounding boxes" % boxes)
    browser.click(*AABBS_BOX)

    browser.click(*SCENE_LIST)
    page.wait(0.3)
    row = SCENES.index("Top-down car race")
    browser.click(1000, FIRST_LIST_ROW_Y + LIST_ROW_HEIGHT * row)
    page.wait(0.5)
    expect(page.scene() == "Top-down car race", "the list chose '%s'" % page.scene())
    expect(title_width(page.picture()) > 8 * len("Top-down car race") - 8,
           "the chosen scene's title is not shown")


def laptop_screen(page):
    """In a window smaller than the canvas the page shows all of it, scaled down, and clicks
    land on the controls under the pointer."""
    browser = page.browser
    page.open("Buoyancy")
    browser.set_viewport(1024, 600)
    page.wait(0.3)
    left, top, width, height = browser.canvas_box()
    expect(left >= 0 and top >= 0 and left + width <= 1024 and top + height <= 600,
           "the canvas (%d, %d, %d x %d) does not fit a 1024 x 600 window" %
           (left, top, width, height))
    expect(abs(width / height - 1.6) < 0.01, "the canvas lost its proportions")
    browser.click(*STATISTICS_BOX)
    page.wait(0.4)
    browser.set_viewport(cdp.WINDOW_WIDTH + 32, cdp.WINDOW_HEIGHT + 160)
    page.wait(0.3)
    expect(page.picture().count(TEXT_LINES_REGION, TEXT_COLOUR) > 100,
           "a click on Statistics in the scaled page showed no statistics")


def common_keys(page):
    """Bracket keys switch scenes (and the address), z zooms to its limit, the wheel zooms on,
    a right drag pans with the cursor, p pauses."""
    browser = page.browser
    page.open("Buoyancy")
    browser.key("[")
    page.wait(0.4)
    expect(page.scene() == SCENES[-1], "[ from the first scene chose '%s'" % page.scene())
    browser.key("]")
    page.wait(0.4)
    expect(page.scene() == SCENES[0], "] from the last scene chose '%s'" % page.scene())

    browser.key("p")
    for _ in range(50):
        browser.key("z")
    page.wait(0.3)
    zoomed = page.picture()
    browser.key("z")
    page.wait(0.3)
    expect(zoomed.changed(page.picture(), SCENE_REGION) == 0, "z zoomed out past its limit")
    browser.wheel(400, 300, 100)
    page.wait(0.3)
    expect(zoomed.changed(page.picture(), SCENE_REGION) > 0, "the wheel stopped at the key limit")

    browser.key("Home")
    page.wait(0.3)
    before = page.picture()
    browser.drag((400, 300), (500, 360), button="right")
    page.wait(0.3)
    after = page.picture()
    old = before.box((0, 40, 940, 660), not_black)
    new = after.box((0, 40, 940, 660), not_black)
    dx, dy = new[2] - old[2], new[1] - old[1]
    expect(98 <= dx <= 102 and 58 <= dy <= 62,
           "a right drag of (100, 60) moved the picture by (%d, %d)" % (dx, dy))


def mouse_drags_and_bombs(page):
    """A left drag on a body pulls it with the mouse joint; Shift + left drag shows the pending
    bomb in blue and releasing fires it from the start point."""
    browser = page.browser
    page.open("One-way walls")
    page.wait(1.0)
    # The box resting on the centre wall.
    box = page.picture().box((440, 505, 80, 30), is_body)
    expect(box is not None, "no box on the centre wall")
    centre = ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    browser.mouse("mouseMoved", *centre)
    browser.mouse("mousePressed", *centre, buttons=1)
    for step in range(1, 11):
        browser.mouse("mouseMoved", centre[0], centre[1] - 12 * step, buttons=1)
        page.wait(0.05)
    page.wait(0.5)
    held = page.picture()
    browser.mouse("mouseReleased", centre[0], centre[1] - 120)
    expect(held.count(SCENE_REGION, (0, 255, 0)) > 10, "no mouse joint drawn while dragging")
    lifted = held.box((420, 280, 120, 200), is_body)
    expect(lifted is not None and lifted[1] < box[1] - 60,
           "the dragged box did not follow the mouse up")

    page.open("Buoyancy")
    browser.key("Home")
    browser.key_down("Shift")
    browser.mouse("mouseMoved", 470, 120, modifiers=8)
    browser.mouse("mousePressed", 470, 120, modifiers=8, buttons=1)
    browser.mouse("mouseMoved", 520, 160, modifiers=8, buttons=1)
    page.wait(0.3)
    spawning = page.picture()
    browser.mouse("mouseReleased", 520, 160, modifiers=8)
    browser.key_up("Shift")
    page.wait(0.3)
    fired = page.picture()
    expect(spawning.count(SCENE_REGION, BLUE) > 0, "no pending bomb while shift-dragging")
    expect(fired.count(SCENE_REGION, BLUE) == 0, "the pending bomb stayed after release")
    expect(spawning.changed(fired, (440, 90, 60, 60)) > 20, "no bomb at the start point")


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
        browser.key("ArrowLeft")
    for _ in range(4):
        browser.key("ArrowUp")
    page.wait(0.5)
    post = (480, 530, 90, 140)
    expect(page.picture().count((60, 580, 60, 40), RED) > 5, "no red fletching on the arrow")
    expect(page.picture().count(post, RED) == 0, "an arrow in the post before firing")
    browser.key("q")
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
        browser.key("a")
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
    expect(walked[0] - start[0] > 60, "d moved the player from x = %d to x = %d" %
           (start[0], walked[0]))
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


def escape_ends(page):
    """Escape ends the application: frames stop and the page says how to start again."""
    browser = page.browser
    page.open("Buoyancy")
    browser.key("Escape")
    browser.pump(0.3)
    frames = page.frames()
    browser.pump(0.5)
    expect(page.frames() == frames, "frames went on after Escape")
    expect("ended" in browser.evaluate("document.getElementById('status').textContent"),
           "the page does not say that the application ended")


def no_webgl2_message(page):
    """A browser without WebGL2 gets a clear message instead of a broken canvas."""
    browser = page.browser
    browser.open(page.site_url, add_script=(
        "const original = HTMLCanvasElement.prototype.getContext;"
        "HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {"
        "  return kind === 'webgl2' ? null : original.call(this, kind, ...rest); };"))
    browser.wait_for("document.readyState === 'complete'")
    browser.pump(1.0)
    status = browser.evaluate("document.getElementById('status').textContent")
    expect("WebGL2" in status, "no WebGL2 message, the status says '%s'" % status)
    expect(browser.evaluate("typeof Module._testbed_frame_count") == "undefined",
           "the application was started without WebGL2")


CHECKS = [scenes_open_by_address, panel_answers_clicks, laptop_screen, common_keys, mouse_drags_and_bombs,
          race_drives, sticky_fires, trajectories_speed, conveyor_drives, hovercar_moves,
          platform_game_walks, boat_sprays, escape_ends]


def main():
    server = cdp.SiteServer(sys.argv[1])
    browser = cdp.Browser()
    page = cdp.TestbedPage(browser, server.url)
    failures = []
    try:
        for check in CHECKS + [no_webgl2_message]:
            browser.console.clear()
            try:
                check(page)
                problems = [m for m in browser.console if m[0] not in ("log", "info", "debug")]
                expect(not problems, "console: %s" % problems)
                print("passed: %s" % check.__name__)
            except (Failure, cdp.ProtocolError) as failure:
                failures.append(check.__name__)
                print("FAIL: %s: %s" % (check.__name__, failure))
            except Exception:
                failures.append(check.__name__)
                print("FAIL: %s" % check.__name__)
                traceback.print_exc()
    finally:
        browser.close()
        server.close()
    if failures:
        print("failed: %s" % ", ".join(failures))
        return 1
    print("browser: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
