"""Serves the built site on 127.0.0.1 as a production server would: a file's gzipped copy beside it
(X.gz for X) goes to a browser that accepts gzip, with Content-Encoding: gzip and the type of X,
so that the page loads as fast as a deployed one; any other client gets the file as it is.
Usage: serve.py --port PORT --directory SITE_DIR"""

import argparse
import functools
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".json": "application/json",
         ".data": "application/octet-stream"}


def accepts_gzip(header):
    """Whether an Accept-Encoding header takes gzip (named, or *, with a weight above 0)."""
    for item in (header or "").split(","):
        name, _, parameters = item.partition(";")
        if name.strip().lower() not in ("gzip", "*"):
            continue
        weight = parameters.strip()
        if weight.startswith("q="):
            try:
                return float(weight[2:]) > 0
            except ValueError:
                return False
        return True
    return False


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/"):
            path = os.path.join(path, "index.html")
        compressed = path + ".gz"
        self.has_copy = (not path.endswith(".gz") and os.path.isfile(path) and
                         os.path.isfile(compressed))
        if self.has_copy and accepts_gzip(self.headers.get("Accept-Encoding")):
            return self.send_compressed(path, compressed)
        return super().send_head()

    def send_compressed(self, path, compressed):
        try:
            f = open(compressed, "rb")
        except OSError:
            return super().send_head()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    # A cache keeps the two forms of a file that has both apart.
    def end_headers(self):
        if getattr(self, "has_copy", False):
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description="Serves the built site on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8019)
    parser.add_argument("--directory", required=True)
    options = parser.parse_args()
    handler = functools.partial(SiteHandler, directory=options.directory)
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    print("Serving http://127.0.0.1:%d/ (Ctrl+C stops)" % httpd.server_address[1], flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
