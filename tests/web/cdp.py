"""Headless Chromium driven through its DevTools protocol: a static file server for the site, the
DevTools websocket (Debian's python3-websocket) and a page with input, screenshots (decoded by
Debian's python3-png) and the console's messages, and the web tests' runner. Used by the web
tests, the web benchmark and the screenshot script."""

import base64
import contextlib
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import traceback
import urllib.parse

import png
import websocket

WINDOW_WIDTH = 1152
WINDOW_HEIGHT = 720
# The native window's timer steps every 16 ms, and the page keeps its pace.
STEPS_PER_SECOND = 1000 / 16
# Where the wheel turns to scroll the panel.
PANEL_POINT = (1050, 400)


class ProtocolError(Exception):
    pass


class Failure(Exception):
    """A check saw the page do what it should not."""


def expect(condition, message):
    if not condition:
        raise Failure(message)


def find_chromium():
    """The browser named by CHROMIUM, or the first chromium on PATH."""
    for candidate in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser"):
        if candidate and shutil.which(candidate):
            return shutil.which(candidate)
    raise ProtocolError("no chromium found (set CHROMIUM or install Debian's chromium)")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


class SiteServer:
    """Serves a folder on 127.0.0.1 on a free port, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def read_png(data):
    """The pixels of a PNG as RGB rows."""
    width, height, rows, _ = png.Reader(bytes=data).asRGB8()
    return Picture(width, height, [bytes(row) for row in rows])


class Picture:
    """RGB rows of a screenshot and the measures the tests take of regions (x, y, w, h)."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def pixels(self, region):
        x, y, w, h = region
        for row in range(y, min(y + h, self.height)):
            line = self.rows[row][3 * x:3 * min(x + w, self.width)]
            for column, colour in enumerate(zip(line[0::3], line[1::3], line[2::3])):
                yield x + column, row, colour

    def count(self, region, colour):
        """Pixels of exactly this colour."""
        return sum(1 for _, _, c in self.pixels(region) if c == colour)

    def box(self, region, matches):
        """(left, top, right, bottom) of the pixels for which matches(colour), or None."""
        points = [(x, y) for x, y, c in self.pixels(region) if matches(c)]
        if not points:
            return None
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        return min(xs), min(ys), max(xs), max(ys)

    def changed(self, other, region):
        """Pixels that differ from another picture of the same size."""
        return sum(1 for (_, _, a), (_, _, b) in zip(self.pixels(region), other.pixels(region))
                   if a != b)


class Browser:
    """One headless Chromium with one page, attached through a flat DevTools session."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="testbed-chromium-")
        flags = ["--headless", "--remote-debugging-port=0", "--user-data-dir=" + self.profile,
                 "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-quic", "--no-default-browser-check",
                 "--window-size=%d,%d" % (WINDOW_WIDTH + 100, WINDOW_HEIGHT + 200)]
        # Chromium refuses to start as root with its sandbox; users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.process = subprocess.Popen([find_chromium()] + flags + ["about:blank"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        self.socket = websocket.create_connection(self._devtools_address(), timeout=60,
                                                 suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.console = []
        self.target = None
        self.new_tab()

    def new_tab(self):
        """Replaces the page with a new, empty tab: nothing the old one's input or emulation left
        behind reaches it (after a two-finger touch, Chromium gives a page loaded into the same
        tab no touch events)."""
        old = self.target
        self.target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=self.target,
                                 flatten=True)["sessionId"]
        if old is not None:
            self.call("Target.closeTarget", targetId=old)
        self.added_scripts = []
        for domain in ("Page", "Runtime", "Log"):
            self.page(domain + ".enable")
        self.set_viewport(WINDOW_WIDTH + 32, WINDOW_HEIGHT + 160)

    def set_viewport(self, width, height, scale=1, mobile=False):
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)

    def _devtools_address(self):
        deadline = time.time() + 60
        while time.time() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            match = re.search(r"DevTools listening on (ws://\S+)", line)
            if match:
                threading.Thread(target=self._drain, daemon=True).start()
                return match.group(1)
        raise ProtocolError("chromium did not start its DevTools server")

    def _drain(self):
        for _ in self.process.stderr:
            pass

    def _send(self, method, params, session):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise ProtocolError("%s: %s" % (method, reply["error"].get("message")))
                return reply.get("result", {})
            self._note(reply)

    def _note(self, event):
        method = event.get("method")
        params = event.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(arg.get("value", arg.get("description", "")))
                            for arg in params.get("args", []))
            self.console.append((params.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description", details.get("text"))
            self.console.append(("exception", text))
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            self.console.append((entry.get("level"), entry.get("text")))

    def call(self, method, **params):
        return self._send(method, params, None)

    def page(self, method, **params):
        return self._send(method, params, self.session)

    def pump(self, seconds):
        """Lets time pass while collecting console messages."""
        self.socket.settimeout(0.05)
        deadline = time.time() + seconds
        try:
            while time.time() < deadline:
                try:
                    self._note(json.loads(self.socket.recv()))
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.socket.settimeout(60)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise ProtocolError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def open(self, url, add_script=None):
        """Navigates, with a script that runs before the page's own; it holds for this page
        only."""
        for identifier in self.added_scripts:
            self.page("Page.removeScriptToEvaluateOnNewDocument", identifier=identifier)
        self.added_scripts = []
        if add_script:
            self.added_scripts.append(self.page("Page.addScriptToEvaluateOnNewDocument",
                                                source=add_script)["identifier"])
        self.page("Page.navigate", url=url)

    def wait_for(self, expression, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            self.pump(0.1)
        raise ProtocolError("timed out waiting for " + expression)

    @contextlib.contextmanager
    def downloads(self, prefix="testbed-downloads-"):
        """A fresh folder the browser writes its downloads into, for the with block; removed
        after it."""
        folder = tempfile.mkdtemp(prefix=prefix)
        try:
            self.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=folder)
            yield folder
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def wait_for_file(self, path, timeout=60):
        """Waits until the browser has finished writing a download (it writes beside the name
        first)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(path):
                return
            self.pump(0.1)
        raise ProtocolError("no download at " + path)

    def element_box(self, element_id):
        """The left, top, width and height of the page's element of that id, in CSS pixels."""
        return self.evaluate("(() => { const r = document.getElementById(%s)"
                             ".getBoundingClientRect(); return [r.left, r.top, r.width, "
                             "r.height]; })()" % json.dumps(element_id))

    def canvas_box(self):
        """The canvas's left, top, width and height in the page's CSS pixels."""
        return self.element_box("canvas")

    def canvas_origin(self):
        return tuple(self.canvas_box()[:2])

    def key(self, key, hold=0.0):
        """Presses and releases a key as a user would: key down (with its character), then up.
        key is a character or a DOM key name (ArrowLeft, Escape, Shift, ...)."""
        self.key_down(key)
        self.pump(hold if hold else 0.05)
        self.key_up(key)

    def key_down(self, key):
        self.page("Input.dispatchKeyEvent", **self._key_params("keyDown", key))

    def key_up(self, key):
        self.page("Input.dispatchKeyEvent", **self._key_params("keyUp", key))

    @staticmethod
    def _key_params(kind, key):
        named = {"ArrowLeft": 37, "ArrowUp": 38, "ArrowRight": 39, "ArrowDown": 40,
                 "Home": 36, "End": 35, "Escape": 27, "Enter": 13, "Tab": 9, "Shift": 16,
                 "F1": 112, "PageUp": 33, "PageDown": 34}
        if key in named:
            code = named[key]
            params = {"type": "rawKeyDown" if kind == "keyDown" else "keyUp", "key": key,
                      "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code}
            if key == "Shift":
                params["modifiers"] = 8 if kind == "keyDown" else 0
                params["code"] = "ShiftLeft"
            return params
        code = ord(key.upper()) if key.isalnum() else {" ": 32, "[": 219, "]": 221}.get(key, 0)
        params = {"type": kind, "key": key, "windowsVirtualKeyCode": code,
                  "nativeVirtualKeyCode": code}
        if kind == "keyDown":
            params["text"] = key
            params["unmodifiedText"] = key
        return params

    def mouse(self, kind, x, y, button="left", modifiers=0, buttons=None):
        """A mouse event at drawing pixel (x, y) of the canvas, wherever and however large the
        page shows it."""
        left, top, width, height = self.canvas_box()
        params = {"type": kind, "x": left + x * width / WINDOW_WIDTH,
                  "y": top + y * height / WINDOW_HEIGHT, "modifiers": modifiers}
        if kind in ("mousePressed", "mouseReleased"):
            params.update(button=button, clickCount=1)
        if buttons is not None:
            params["buttons"] = buttons
        self.page("Input.dispatchMouseEvent", **params)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, buttons=1)
        self.mouse("mouseReleased", x, y)

    def drag(self, start, end, button="left", modifiers=0, steps=8, pause=0.03):
        mask = {"left": 1, "right": 2}[button]
        self.mouse("mouseMoved", *start, modifiers=modifiers)
        self.mouse("mousePressed", *start, button=button, modifiers=modifiers, buttons=mask)
        self.pump(pause)
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step / steps
            y = start[1] + (end[1] - start[1]) * step / steps
            self.mouse("mouseMoved", x, y, modifiers=modifiers, buttons=mask)
            self.pump(pause)
        self.mouse("mouseReleased", *end, button=button, modifiers=modifiers)

    def page_point(self, x, y):
        """Where drawing pixel (x, y) of the canvas is on the page."""
        left, top, width, height = self.canvas_box()
        return left + x * width / WINDOW_WIDTH, top + y * height / WINDOW_HEIGHT

    def touch(self, kind, points):
        """A touch event with fingers at drawing pixels [(x, y), ...] of the canvas; kind is
        touchStart, touchMove or touchEnd (whose points are the fingers still down)."""
        self.touch_page(kind, [self.page_point(x, y) for x, y in points])

    def touch_page(self, kind, points):
        """A touch event with fingers at points [(x, y), ...] of the page, in CSS pixels."""
        touch_points = [{"x": x, "y": y, "id": finger} for finger, (x, y) in enumerate(points)]
        self.page("Input.dispatchTouchEvent", type=kind, touchPoints=touch_points)

    def emulate_phone(self, width, height, scale):
        """A new tab on a phone's screen of width x height CSS pixels at scale device pixels
        each, with touch; new_tab ends it."""
        self.new_tab()
        self.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.set_viewport(width, height, scale, mobile=True)

    def wheel(self, x, y, delta_y):
        left, top, width, height = self.canvas_box()
        self.page("Input.dispatchMouseEvent", type="mouseWheel",
                  x=left + x * width / WINDOW_WIDTH, y=top + y * height / WINDOW_HEIGHT,
                  deltaX=0, deltaY=delta_y)

    def screenshot(self):
        """The canvas as the page shows it, as PNG bytes, in the screen's pixels."""
        left, top, width, height = self.canvas_box()
        clip = {"x": left, "y": top, "width": width, "height": height, "scale": 1}
        data = self.page("Page.captureScreenshot", format="png", clip=clip,
                         optimizeForSpeed=True)["data"]
        return base64.b64decode(data)

    def close(self):
        try:
            self.call("Browser.close")
        except (ProtocolError, OSError, websocket.WebSocketException):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.socket.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class TestbedPage:
    """The application's page in a browser: opening scenes by address, and waits on the page's
    own state (steps taken, frames drawn) rather than on the wall clock, so that a slow machine
    sees the same scene as a fast one."""

    def __init__(self, browser, site_url):
        self.browser, self.site_url = browser, site_url

    def address(self, scene=None, query=""):
        return self.site_url + query + ("#" + urllib.parse.quote(scene) if scene else "")

    def open(self, scene=None, add_script=None, query="", ready=True):
        # A page of its own each time: a new address differing only in its hash would not load.
        self.browser.open("about:blank")
        self.browser.wait_for("location.href === 'about:blank'")
        self.browser.open(self.address(scene, query), add_script)
        if ready:
            self.wait_until_running()
            self.fit_canvas()

    def wait_until_running(self):
        self.browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true && "
                              "Module._testbed_frame_count() > 2")

    def fit_canvas(self, width=WINDOW_WIDTH, height=WINDOW_HEIGHT, scale=1):
        """Sizes the browser's window so that the page shows the canvas width x height pixels."""
        view_width, view_height = width + 300, height + 60
        for _ in range(3):
            self.browser.set_viewport(view_width, view_height, scale)
            self.browser.wait_for("(() => { const r = document.getElementById('canvas')"
                                  ".getBoundingClientRect(); return r.width > 0 && "
                                  "Module._testbed_frame_count() > 0; })()")
            self.frames_pass(2)
            _, _, shown_width, shown_height = self.browser.canvas_box()
            if (round(shown_width), round(shown_height)) == (width, height):
                return
            view_width += width - round(shown_width)
            view_height += height - round(shown_height)
        raise ProtocolError("the canvas is %s, not %d x %d" % (self.browser.canvas_box()[2:],
                                                              width, height))

    def frames(self):
        return self.browser.evaluate("Module._testbed_frame_count()")

    def steps(self):
        return self.browser.evaluate("Module._testbed_step_count()")

    def frames_pass(self, count=2):
        """Waits until the page has drawn count frames since now: the events sent before have
        been seen by the panel and the scene, and the picture shows them."""
        target = self.frames() + count
        self.browser.wait_for("Module._testbed_frame_count() >= %d" % target)

    def wait(self, seconds):
        """Waits until the scene has taken the steps of that many seconds at the native window's
        pace, however long the browser takes to draw them, and a frame shows the last."""
        target = self.steps() + round(seconds * STEPS_PER_SECOND)
        self.browser.wait_for("Module._testbed_step_count() >= %d" % target)
        self.frames_pass(1)

    def click(self, x, y):
        """A quick click (press and release sent at once), then the frames the panel needs to
        see both."""
        self.browser.click(x, y)
        self.frames_pass(2)

    def open_file_from_panel(self, path, text):
        """Writes text into the page's file system at path and opens it as a user would: the path
        typed into the panel's path field, then Enter."""
        self.browser.evaluate("Module.FS.writeFile(%s, %s)" % (json.dumps(path), json.dumps(text)))
        self.browser.click(*self.control_point("Path"))
        self.wait(0.1)
        for character in path:
            self.browser.key(character)
        self.wait(0.1)
        self.browser.key("Enter", hold=0.1)

    def control(self, name):
        """(x, y, width, height) of the panel's named control where the last frame drew it, by
        the names of the native window's layout log ("Plot", "Plot/Height", "Fixture 0/Friction").
        """
        controls = "Module.ccall('testbed_panel_controls', 'string', [], [])"
        self.browser.evaluate(controls)  # the panel keeps its controls' places from now on
        self.frames_pass(2)
        for line in self.browser.evaluate(controls).splitlines():
            x, y, width, height, label = line.split(" ", 4)
            if label == name:
                return int(x), int(y), int(width), int(height)
        raise Failure("the panel drew no control named '%s'" % name)

    def control_point(self, name):
        """The middle of the panel's named control, in window pixels."""
        x, y, width, height = self.control(name)
        return x + width // 2, y + height // 2

    def click_control(self, name):
        self.click(*self.control_point(name))

    def scroll_panel(self, delta):
        """Turns the wheel over the panel until it has scrolled to its end (delta > 0) or top."""
        for _ in range(20):
            self.browser.wheel(*PANEL_POINT, delta)
            self.wait(0.03)
        self.wait(0.3)

    def key(self, key):
        """A key pressed for one frame, so that the panel's toolkit sees it too, then released."""
        self.browser.key_down(key)
        self.frames_pass(1)
        self.browser.key_up(key)
        self.frames_pass(1)

    def scene(self):
        return urllib.parse.unquote(self.browser.evaluate("location.hash").lstrip("#"))

    def title(self):
        return self.browser.evaluate("document.title")

    def list_open(self):
        return self.browser.evaluate("Module._testbed_panel_list_open()") != 0

    def picture(self):
        return read_png(self.browser.screenshot())


def warnings_and_errors(entry):
    """The console entries a page must not write: all but logs, information and debugging."""
    return entry[0] not in ("log", "info", "debug")


def exceptions(entry):
    """Uncaught exceptions only, for a page that is expected to warn."""
    return entry[0] == "exception"


def check_name(check):
    return getattr(check, "func", check).__name__


def run_checks(name, site, checks, refused=warnings_and_errors):
    """Runs each check(page) on a page of the site served from the folder site, in one headless
    Chromium, and fails it on an exception or on a console entry it leaves for which
    refused(entry) holds; BROWSER_CHECKS (names separated by spaces) runs only the checks it
    names. Prints each result and returns the exit status."""
    only = os.environ.get("BROWSER_CHECKS", "").split()
    server = SiteServer(site)
    browser = Browser()
    page = TestbedPage(browser, server.url)
    failures = []
    try:
        for check in checks:
            if only and check_name(check) not in only:
                continue
            browser.console.clear()
            try:
                check(page)
                problems = [entry for entry in browser.console if refused(entry)]
                expect(not problems, "console: %s" % problems)
                print("passed: %s" % check_name(check))
            except (Failure, ProtocolError) as failure:
                failures.append(check_name(check))
                print("FAIL: %s: %s" % (check_name(check), failure))
            except Exception:
                failures.append(check_name(check))
                print("FAIL: %s" % check_name(check))
                traceback.print_exc()
    finally:
        browser.close()
        server.close()
    if failures:
        print("failed: %s" % ", ".join(failures))
        return 1
    print("%s: passed" % name)
    return 0
