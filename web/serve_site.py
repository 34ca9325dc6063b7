#!/usr/bin/env python3
"""Serves the demo's site on loopback, as any static server would, and sends
the precompressed copy of a file (NAME.br, NAME.gz, made by pack_site.js)
where the browser accepts that encoding.

    serve_site.py SITE_DIR PORT
"""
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


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: serve_site.py SITE_DIR PORT")
    handler = functools.partial(SiteHandler, directory=sys.argv[1])
    with http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
