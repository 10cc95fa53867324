#!/usr/bin/env python3
"""Serves the page's folder on localhost: its files and nothing else (no listings, nothing
outside it), compressed with gzip for a browser that takes it.

    scripts/serve-page.py DIR PORT
"""
import functools
import gzip
import http.server
import os
import sys
import threading

COMPRESSED = {}  # path: (mtime, bytes)
LOCK = threading.Lock()


def compressed(path):
    mtime = os.stat(path).st_mtime
    with LOCK:
        known = COMPRESSED.get(path)
        if known and known[0] == mtime:
            return known[1]
    with open(path, "rb") as f:
        data = gzip.compress(f.read(), 6)
    with LOCK:
        COMPRESSED[path] = (mtime, data)
    return data


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"})

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        root = os.path.realpath(self.directory)
        inside = os.path.commonpath([root, os.path.abspath(path)]) == root
        if not inside or not os.path.isfile(path) or any(p.startswith(".") for p in self.path.split("?")[0].split("/")):
            self.send_error(404)
            return None
        body = None
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            body = compressed(path)
        else:
            with open(path, "rb") as f:
                body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(len(body)))
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return _Body(body)


class _Body:
    def __init__(self, data):
        self.data = data

    def read(self, *_):
        data, self.data = self.data, b""
        return data

    def close(self):
        pass


def serve(root, port=0):
    """A server on 127.0.0.1 in a thread of its own; port 0 takes a free one."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(PageHandler, directory=root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


if __name__ == "__main__":
    root, port = sys.argv[1], int(sys.argv[2])
    http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(PageHandler, directory=root)).serve_forever()
