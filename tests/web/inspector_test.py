"""The body inspector on the web page, as in the native window: a scene file written into the
page's file system is opened from the panel; a plain click on its crate selects it and outlines
it, and the panel's Selection section, opened and scrolled to, shows its name and mass (another
body shows others); its
fixture's friction is edited in place, Save as writes the edited world, and the saved file holds
the new friction; a click on empty space clears the selection. A file the library warns about
lists its warnings in the panel.
Usage: inspector_test.py SITE_DIR"""

import json
import sys

import cdp
from cdp import expect

BOX = '"vertices": {"x": [-2, 2, 2, -2], "y": [-2, -2, 2, 2]}'
# The world's settings in full, so that the loader has no note to print to the console.
LEVEL = """{
  "gravity": {"x": 0, "y": 0}, "autoClearForces": true,
  "body": [
    {"name": "left", "type": 0, "position": {"x": 180, "y": 100}, "fixture": [{"polygon": {%s}}]},
    {"name": "right", "type": 0, "position": {"x": 220, "y": 100}, "fixture": [{"polygon": {%s}}]},
    {"name": "crate", "type": 2, "position": {"x": 200, "y": 100}, "linearDamping": 5,
     "fixture": [{"name": "lid", "density": 0.25, "friction": 0.3, "polygon": {%s}}]}
  ]
}""" % (BOX, BOX, BOX)

# The places of the native window test; the panel's controls are found by their names.
PANEL_LEFT, PANEL_WIDTH = 952, 200
CRATE = (475, 358)
LEFT_BOX = (81, 358)
EMPTY_SPACE = (300, 600)
CRATE_OUTLINE = (425, 308, 100, 100)


OUTLINE_COLOUR = (255, 204, 26)


def outlined(picture):
    return picture.count(CRATE_OUTLINE, OUTLINE_COLOUR)


def text(picture, region):
    return sum(1 for _, _, colour in picture.pixels(region) if min(colour) > 150)


def press(browser, key, code):
    for kind in ("rawKeyDown", "keyUp"):
        browser.page("Input.dispatchKeyEvent", type=kind, key=key, code=key,
                     windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)
        browser.pump(0.05)


def clear_field(page, length):
    press(page.browser, "End", 35)
    for _ in range(length):
        press(page.browser, "Backspace", 8)
    page.wait(0.1)


def type_text(page, value):
    for character in value:
        page.browser.key(character)
    page.wait(0.1)


def inspector_edits_and_saves(page):
    browser = page.browser
    page.open("Buoyancy")
    page.open_file_from_panel("/level.json", LEVEL)
    page.wait(0.5)
    # The path Save as takes, typed now: the message "Opened level.json" goes with the old path,
    # and the panel is laid out as in the native test.
    page.click_control("Decimal")
    page.wait(0.1)
    browser.click(*page.control_point("Path"))
    page.wait(0.1)
    clear_field(page, len("/level.json"))
    type_text(page, "/saved.json")

    # The panel above the path field, which the click on the scene takes the typing from.
    above_file = (PANEL_LEFT, 0, PANEL_WIDTH, page.control("Path")[1])
    before = page.picture()
    expect(before.pixel(*CRATE) != (0, 0, 0), "the scene file did not open: no crate")
    expect(outlined(before) == 0, "an outline before a click")
    browser.click(*CRATE)
    page.wait(0.4)
    selected = page.picture()
    expect(outlined(selected) > 100, "the clicked crate is not outlined")
    expect(before.changed(selected, above_file) == 0, "a selection moved the panel")
    page.click_control("Selection")
    page.wait(0.2)
    page.scroll_panel(120)
    # The rows of the body's name and mass across the panel.
    rows = [(957, page.control(name)[1], 180, 14) for name in ("Name", "Mass")]
    crate = page.picture()
    for row in rows:
        expect(text(crate, row) > 10, "nothing shown at %s" % (row,))

    browser.click(*LEFT_BOX)
    page.wait(0.4)
    left = page.picture()
    expect(outlined(left) == 0, "the crate is still outlined with another body selected")
    for row in rows:
        expect(crate.changed(left, row) > 10, "the crate and the static box show the same %s" %
               (row,))

    browser.click(*CRATE)
    page.wait(0.4)
    # A click on a number field selects its text, which typing replaces.
    page.click_control("Fixture 0/Friction")
    page.wait(0.1)
    type_text(page, "0.75")
    browser.key("Enter", hold=0.1)
    page.wait(0.2)
    page.scroll_panel(-120)
    browser.click(*page.control_point("Save as"))
    page.wait(0.4)
    saved = browser.evaluate("Module.FS.analyzePath('/saved.json').exists ? "
                             "Module.FS.readFile('/saved.json', {encoding: 'utf8'}) : ''")
    expect(saved, "Save as wrote no file")
    bodies = json.loads("\n".join(line.split("//")[0] for line in saved.splitlines()))["body"]
    friction = [b for b in bodies if b.get("name") == "crate"][0]["fixture"][0]["friction"]
    expect(friction == 0.75, "the saved crate's friction is %s, not 0.75" % friction)

    browser.click(*EMPTY_SPACE)
    page.wait(0.3)
    expect(outlined(page.picture()) == 0, "a click on empty space left the crate selected")


# A misspelt key and two joints the reader skips: three warnings, in their own colour, in the
# panel under the scene-file controls while the file runs.
WARNED_LEVEL = """{
  "gravity": {"x": 0, "y": 0}, "autoClearForces": true,
  "body": [{"type": 2, "fixture": [{"density": 1, "frction": 0.5, "polygon": {%s}}]}],
  "joint": [{"type": "revolute", "bodyA": 0, "bodyB": 7}, {"type": "nosuch", "bodyA": 0}]
}""" % BOX
PANEL = (952, 0, 200, 720)
WARNING_COLOUR = (255, 204, 51)


def file_warnings_listed(page):
    page.open("Buoyancy")
    page.open_file_from_panel("/warned.json", WARNED_LEVEL)
    page.wait(0.5)
    warned = page.picture().count(PANEL, WARNING_COLOUR)
    expect(warned > 200, "the panel shows no warnings (%d pixels of their colour)" % warned)
    # The console has them too, each naming the file; expected there, they leave it.
    console = [text for _, text in page.browser.console if "/warned.json: " in (text or "")]
    expect(len(console) == 3, "the console has %d warnings, not 3: %s" % (len(console), console))
    page.browser.console.clear()
    page.open("Buoyancy")
    page.wait(0.5)
    left = page.picture().count(PANEL, WARNING_COLOUR)
    expect(left == 0, "the warnings outlived their file: %d pixels of their colour" % left)


def main():
    return cdp.run_checks("web inspector", sys.argv[1],
                          [inspector_edits_and_saves, file_warnings_listed])


if __name__ == "__main__":
    sys.exit(main())
