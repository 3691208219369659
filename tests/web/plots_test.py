"""The panel's Plot section on the web page, as in the native window: with a scene file open and
its rising crate selected, the section, opened and scrolled to, plots the crate's height running
uphill and the world's body count, and a resting box selected next gets a flat height plot. The
plots are found by the names the panel's layout log gives them.
Usage: plots_test.py SITE_DIR"""

import sys

import cdp
from cdp import expect

BOX = '"vertices": {"x": [-2, 2, 2, -2], "y": [-2, -2, 2, 2]}'
# No gravity: the crate rises at 2 m/s. The world's settings in full, so that the loader has no
# note to print to the console.
LEVEL = """{
  "gravity": {"x": 0, "y": 0}, "autoClearForces": true,
  "body": [
    {"name": "resting", "type": 0, "position": {"x": 180, "y": 100},
     "fixture": [{"polygon": {%s}}]},
    {"name": "crate", "type": 2, "awake": true, "position": {"x": 200, "y": 100},
     "linearVelocity": {"x": 0, "y": 2}, "massData-mass": 1, "fixture": [{"polygon": {%s}}]}
  ]
}""" % (BOX, BOX)

# The crate and the resting box as the file is framed.
CRATE = (835, 358)
RESTING_BOX = (114, 358)
AWAY = (600, 600)
# The plot's line is drawn smoothed in greys over the plot's dark blue: brighter than this in red.
LINE_RED = 60


def line_row(picture, region, column):
    """The first row from the top at which the plot's line crosses this column of the region."""
    x, y, _, height = region
    for _, row, colour in picture.pixels((x + column, y, 1, height)):
        if colour[0] > LINE_RED:
            return row
    return None


def line_ends(picture, region):
    """The rows of the line at the left and right ends of the plot, inside its frame."""
    return line_row(picture, region, 5), line_row(picture, region, region[2] - 6)


def plot_follows_selected_body(page):
    browser = page.browser
    page.open("Buoyancy")
    page.open_file_from_panel("/rising.json", LEVEL)
    page.wait(0.2)
    # Selected while paused, so that the click's mouse joint never acts on the crate.
    page.click_control("Pause")
    browser.click(*CRATE)
    page.click_control("Pause")
    page.click_control("Plot")
    page.wait(0.2)
    page.scroll_panel(120)
    browser.mouse("mouseMoved", *AWAY)
    page.wait(1.0)
    height_plot, bodies_plot = page.control("Plot/Height"), page.control("Plot/Bodies")
    rising = page.picture()
    start, end = line_ends(rising, height_plot)
    expect(start is not None and end is not None and end < start,
           "the rising crate's height plot does not run uphill: rows %s to %s" % (start, end))
    expect(sum(1 for _, _, c in rising.pixels(bodies_plot) if c[0] > LINE_RED) > 20,
           "no line in the world's body count plot")

    browser.click(*RESTING_BOX)
    browser.mouse("mouseMoved", *AWAY)
    page.wait(0.5)
    start, end = line_ends(page.picture(), height_plot)
    expect(start is not None and start == end,
           "the resting box's height plot is not flat: rows %s to %s" % (start, end))


def main():
    return cdp.run_checks("web plots", sys.argv[1], [plot_follows_selected_body])


if __name__ == "__main__":
    sys.exit(main())
