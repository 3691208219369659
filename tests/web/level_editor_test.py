"""The level editor on the web page, as in the native window: F2 makes the running scene a level,
the digit keys pick tools, a mouse drag makes a box, Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo
it; a finger draws a box too, a tap selects it and Delete removes it; a file dropped over unsaved
edits asks first, and a second drop or the panel's Drop edits opens it under its own title and
address. Share (the panel's button) puts a link that
carries the level (#level=, deflate-raw in base64url) in the address, and that link opens the same
level, byte for byte, titled "Shared level"; a level too large for a link offers its download;
a damaged link says so and runs the first scene.
Usage: level_editor_test.py SITE_DIR"""

import json
import random
import re
import sys

import cdp
from browser_test import drop_file
from cdp import expect

EMPTY_CORNER = (300, 150)
BOX_CORNER = (380, 200)
BOX_CENTRE = (340, 175)
CTRL, SHIFT = 2, 8
KEY_CODES = {"z": 90, "y": 89, "F2": 113, "Delete": 46, "Control": 17, "Shift": 16}
MODIFIER_KEYS = ((CTRL, "Control"), (SHIFT, "Shift"))


def level(page):
    """The running level as the library writes it."""
    return page.browser.evaluate("Module.ccall('testbed_level_document', 'string', [], [])")


def body_count(page):
    return len(json.loads(re.sub(r"//[a-z]+", "", level(page))).get("body", []))


def key_event(page, kind, key, modifiers):
    code = KEY_CODES[key]
    page.browser.page("Input.dispatchKeyEvent", type=kind, key=key, code=key,
                      windowsVirtualKeyCode=code, nativeVirtualKeyCode=code, modifiers=modifiers)


def press(page, key, modifiers=0):
    """A key with modifiers, as a user presses it: the modifier keys first and held (the page
    reads them from the key-down events), no character with Ctrl held."""
    held = [name for bit, name in MODIFIER_KEYS if modifiers & bit]
    for name in held:
        key_event(page, "rawKeyDown", name, modifiers)
    for kind in ("rawKeyDown", "keyUp"):
        key_event(page, kind, key, modifiers)
        page.frames_pass(1)
    for name in reversed(held):
        key_event(page, "keyUp", name, 0)


def start_editing(page):
    page.open("Buoyancy")
    page.browser.evaluate("document.getElementById('canvas').focus()")
    press(page, "F2")
    page.frames_pass(2)
    return body_count(page)


def mouse_builds_undoes_and_redoes(page):
    before = start_editing(page)
    page.key("2")
    page.browser.drag(EMPTY_CORNER, BOX_CORNER)
    page.frames_pass(2)
    expect(body_count(page) == before + 1, "the drag made no box")
    built = level(page)
    press(page, "z", CTRL)
    expect(body_count(page) == before, "Ctrl+Z did not undo the box")
    press(page, "z", CTRL | SHIFT)
    expect(level(page) == built, "Ctrl+Shift+Z did not bring back the level byte for byte")
    press(page, "z", CTRL)
    press(page, "y", CTRL)
    expect(level(page) == built, "Ctrl+Y did not redo")


def touch_builds_selects_and_deletes(page):
    browser = page.browser
    before = start_editing(page)
    page.key("2")
    browser.touch("touchStart", [EMPTY_CORNER])
    for step in range(1, 9):
        x = EMPTY_CORNER[0] + (BOX_CORNER[0] - EMPTY_CORNER[0]) * step / 8
        y = EMPTY_CORNER[1] + (BOX_CORNER[1] - EMPTY_CORNER[1]) * step / 8
        browser.touch("touchMove", [(x, y)])
        page.frames_pass(1)
    browser.touch("touchEnd", [])
    page.frames_pass(2)
    expect(body_count(page) == before + 1, "a finger drawn across the scene made no box")
    page.key("1")
    browser.touch("touchStart", [BOX_CENTRE])
    page.frames_pass(1)
    browser.touch("touchEnd", [])
    page.frames_pass(2)
    press(page, "Delete")
    expect(body_count(page) == before, "a tap did not select the box for Delete")


def a_dropped_file_asks_before_dropping_edits(page):
    before = start_editing(page)
    page.key("2")
    page.browser.drag(EMPTY_CORNER, BOX_CORNER)
    page.frames_pass(2)
    other = '{"gravity": {"x": 0, "y": -10}, "body": [{"type": 0, "position": 0}]}'
    drop_file(page, "other.json", other)
    page.browser.wait_for(
        "document.getElementById('status').textContent.includes('open it again to drop them')")
    expect(body_count(page) == before + 1, "a dropped file replaced the unsaved edits")
    drop_file(page, "other.json", other)
    page.browser.wait_for("document.title.startsWith('other.json')")
    expect(body_count(page) == 1, "the second drop did not open the file")


def drop_edits_opens_the_dropped_file_under_its_title_and_address(page):
    """The panel's answers to a drop over unsaved edits: Keep leaves the level, its title and
    its address; Drop edits opens the dropped file and shows its name and #file= address."""
    browser = page.browser
    before = start_editing(page)
    page.key("2")
    browser.drag(EMPTY_CORNER, BOX_CORNER)
    page.frames_pass(2)
    title, hash_before = browser.evaluate("document.title"), browser.evaluate("location.hash")
    answers = (("Keep", before + 1, title, hash_before),
               ("Drop edits", 1, "dropped-over.json", "#file=dropped-over.json"))
    for answer, bodies, title_start, hash_after in answers:
        drop_file(page, "dropped-over.json", '{"body": [{"type": 0, "position": 0}]}')
        browser.wait_for("document.getElementById('status').textContent.includes('drop them')")
        page.click_control(answer)
        page.frames_pass(3)
        expect(body_count(page) == bodies, "%s left %d bodies" % (answer, body_count(page)))
        expect(browser.evaluate("document.title").startswith(title_start),
               "after %s the title is %s" % (answer, browser.evaluate("document.title")))
        expect(browser.evaluate("location.hash") == hash_after,
               "after %s the address is %s" % (answer, browser.evaluate("location.hash")))


def share(page):
    """Clicks Share in the editor's section, which a level being edited keeps open."""
    page.click_control("Share")


def shared_link_round_trip(page):
    browser = page.browser
    start_editing(page)
    page.key("3")
    browser.drag(BOX_CENTRE, BOX_CORNER)
    page.frames_pass(2)
    shared = level(page)
    share(page)
    browser.wait_for("location.hash.startsWith('#level=')")
    link = browser.evaluate("location.href")
    payload = link.split("#level=", 1)[1]
    expect(re.fullmatch(r"[A-Za-z0-9_-]+", payload), "the link is not base64url: %s" % payload)
    browser.open("about:blank")
    browser.wait_for("location.href === 'about:blank'")
    browser.open(link)
    page.wait_until_running()
    browser.wait_for("document.title.startsWith('Shared level')")
    expect(level(page) == shared, "the shared link opened another level")
    expect(browser.evaluate("location.href") == link, "the page did not keep the level's link")


def large_level_offers_download(page):
    """A level of many bodies at random places, being edited, compresses to more than a link
    carries."""
    rng = random.Random(7)
    bodies = ", ".join(
        '{"type": 2, "position": {"x": %r, "y": %r}, "fixture": [{"density": 1, "circle": '
        '{"radius": %r, "center": 0}}]}' % (rng.uniform(-500, 500), rng.uniform(0, 500),
                                            rng.uniform(0.1, 2))
        for _ in range(3000))
    text = '{"gravity": {"x": 0, "y": -10}, "autoClearForces": true, "body": [%s]}' % bodies
    browser = page.browser
    page.open("Buoyancy")
    browser.evaluate("Module.FS.writeFile('/many.json', %s)" % json.dumps(text))
    browser.evaluate("app.openFile('/many.json')")
    browser.evaluate("document.getElementById('canvas').focus()")
    press(page, "F2")
    page.frames_pass(2)
    share(page)
    browser.wait_for("document.getElementById('download-level') !== null")
    status = browser.evaluate("document.getElementById('status').textContent")
    expect("more than the 32 KB a link carries" in status, "the refusal reads: %s" % status)
    expect(not browser.evaluate("location.hash").startswith("#level="),
           "the address took a link too large to carry")


def damaged_link_is_refused(page):
    browser = page.browser
    for payload, reason in (("@@@", "characters"), ("AAAA", "damaged")):
        browser.open("about:blank")
        browser.wait_for("location.href === 'about:blank'")
        browser.open(page.address() + "#level=" + payload)
        page.wait_until_running()
        browser.wait_for("document.getElementById('status').textContent.includes('%s')" % reason)
        expect(page.scene() in ("Buoyancy", "level=" + payload),
               "a damaged link ran something else: %s" % page.scene())


def main():
    return cdp.run_checks("web level editor", sys.argv[1],
                          [mouse_builds_undoes_and_redoes, touch_builds_selects_and_deletes,
                           a_dropped_file_asks_before_dropping_edits,
                           drop_edits_opens_the_dropped_file_under_its_title_and_address,
                           shared_link_round_trip, large_level_offers_download,
                           damaged_link_is_refused], refused=cdp.exceptions)


if __name__ == "__main__":
    sys.exit(main())
