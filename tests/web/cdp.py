"""Headless Chromium driven through its DevTools protocol, with the standard library only: a
static file server for the site, a minimal websocket client, and a page with input, screenshots
and the console's messages. Used by the web tests, the web benchmark and the screenshot script."""

import base64
import functools
import http.server
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import urllib.parse

WINDOW_WIDTH = 1152
WINDOW_HEIGHT = 720
FRAMES_PER_SECOND = 60


class ProtocolError(Exception):
    pass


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


class WebSocket:
    """A client websocket: text frames out (masked), text frames in, nothing more."""

    def __init__(self, url):
        match = re.match(r"ws://([^:/]+):(\d+)(/.*)", url)
        if not match:
            raise ProtocolError("not a websocket address: " + url)
        host, port, path = match.group(1), int(match.group(2)), match.group(3)
        self.sock = socket.create_connection((host, port), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        request = ("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\n"
                   "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\n"
                   "Sec-WebSocket-Version: 13\r\n\r\n" % (path, host, port, key))
        self.sock.sendall(request.encode())
        response = b""
        while b"\r\n\r\n" not in response:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ProtocolError("the browser closed the websocket handshake")
            response += chunk
        head, self.buffer = response.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ProtocolError("websocket refused: " + head.decode(errors="replace"))

    def send(self, text):
        payload = text.encode()
        header = bytes([0x81])
        mask = os.urandom(4)
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(payload))
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def _read(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise ProtocolError("the browser closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def receive(self):
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise ProtocolError("the browser closed the connection")
            if opcode in (0x9, 0xA):
                continue
            message += payload
            if first & 0x80:
                return message.decode()

    def close(self):
        self.sock.close()


def read_png(data):
    """The pixels of a PNG, decoded by ImageMagick (the window tests' tool) into RGB rows."""
    raw = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=data,
                         capture_output=True, check=True).stdout
    size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=data,
                          capture_output=True, check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    return Picture(width, height, [raw[y * width * 3:(y + 1) * width * 3] for y in range(height)])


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
        self.socket = WebSocket(self._devtools_address())
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        self.console = []
        for domain in ("Page", "Runtime", "Log"):
            self.page(domain + ".enable")
        self.set_viewport(WINDOW_WIDTH + 32, WINDOW_HEIGHT + 160)

    def set_viewport(self, width, height):
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=False)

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
            reply = json.loads(self.socket.receive())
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
        self.socket.sock.settimeout(0.05)
        deadline = time.time() + seconds
        try:
            while time.time() < deadline:
                try:
                    self._note(json.loads(self.socket.receive()))
                except (socket.timeout, TimeoutError):
                    pass
        finally:
            self.socket.sock.settimeout(60)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise ProtocolError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def open(self, url, add_script=None):
        if add_script:
            self.page("Page.addScriptToEvaluateOnNewDocument", source=add_script)
        self.page("Page.navigate", url=url)

    def wait_for(self, expression, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            self.pump(0.1)
        raise ProtocolError("timed out waiting for " + expression)

    def canvas_box(self):
        """The canvas's left, top, width and height in the page's CSS pixels."""
        return self.evaluate("(() => { const r = document.getElementById('canvas')"
                             ".getBoundingClientRect(); return [r.left, r.top, r.width, "
                             "r.height]; })()")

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

    def wheel(self, x, y, delta_y):
        left, top, width, height = self.canvas_box()
        self.page("Input.dispatchMouseEvent", type="mouseWheel",
                  x=left + x * width / WINDOW_WIDTH, y=top + y * height / WINDOW_HEIGHT,
                  deltaX=0, deltaY=delta_y)

    def screenshot(self):
        """The canvas as the page shows it, as PNG bytes."""
        left, top = self.canvas_origin()
        clip = {"x": left, "y": top, "width": WINDOW_WIDTH, "height": WINDOW_HEIGHT, "scale": 1}
        data = self.page("Page.captureScreenshot", format="png", clip=clip)["data"]
        return base64.b64decode(data)

    def close(self):
        try:
            self.call("Browser.close")
        except (ProtocolError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.socket.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class TestbedPage:
    """The application's page in a browser: opening scenes by address, frames and pictures."""

    def __init__(self, browser, site_url):
        self.browser, self.site_url = browser, site_url

    def open(self, scene=None, add_script=None):
        address = self.site_url + ("#" + urllib.parse.quote(scene) if scene else "")
        # A page of its own each time: a new address differing only in its hash would not load.
        self.browser.open("about:blank")
        self.browser.wait_for("location.href === 'about:blank'")
        self.browser.open(address, add_script)
        self.browser.wait_for("typeof Module !== 'undefined' && Module.calledRun === true && "
                              "Module._testbed_frame_count() > 20")

    def frames(self):
        return self.browser.evaluate("Module._testbed_frame_count()")

    def wait(self, seconds):
        """Lets the frames of that many seconds at 60 frames a second pass, however long the
        browser takes to draw them, so that the scene moves as far on a slow machine."""
        target = self.frames() + round(seconds * FRAMES_PER_SECOND)
        self.browser.wait_for("Module._testbed_frame_count() >= %d" % target)

    def scene(self):
        return urllib.parse.unquote(self.browser.evaluate("location.hash").lstrip("#"))

    def picture(self):
        return read_png(self.browser.screenshot())
