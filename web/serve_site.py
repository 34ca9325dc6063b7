#!/usr/bin/env python3
"""Serves the demo's site on the loopback address until stopped, as any
static server would, and sends the precompressed copy of a file (NAME.br,
NAME.gz, made by pack_site.js) where the browser accepts that encoding.

    serve_site.py SITE_DIR PORT   (a number from 1 to 65535, which web.sh
                                   has checked)

A port that cannot be had (taken, or out of reach) is said in one line with
how to choose another, and ends with status 1.
"""
import errno
import functools
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".opus": "audio/ogg", ".ticks": "application/octet-stream",
         ".js": "text/javascript", ".json": "application/json"}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        plain = self.translate_path(self.path)
        if os.path.isdir(plain):
            plain = os.path.join(plain, "index.html")
        accepted = {part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")}
        for encoding, suffix in ENCODINGS:
            packed = plain + suffix
            if encoding in accepted and os.path.isfile(plain) and os.path.isfile(packed):
                return self.send_packed(packed, self.guess_type(plain), encoding)
        return super().send_head()

    def send_packed(self, packed, content_type, encoding):
        body = open(packed, "rb")
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return body


def fail(message):
    print(f"web.sh: {message}: choose another with PORT=N ./scripts/web.sh", file=sys.stderr)
    sys.exit(1)


def open_server(folder, port):
    handler = functools.partial(SiteHandler, directory=folder)
    try:
        return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except PermissionError:
        fail(f"port {port} needs more rights than this user has")
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            fail(f"port {port} is taken by another program")
        fail(f"cannot serve on port {port} ({error.strerror})")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: serve_site.py SITE_DIR PORT")
    folder, port = sys.argv[1], int(sys.argv[2])
    with open_server(folder, port) as server:
        print(f"Serving it on http://localhost:{port}/ (Ctrl+C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
