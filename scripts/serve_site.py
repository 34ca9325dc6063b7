"""Serves a built site on the loopback address until stopped.

usage: serve_site.py FOLDER PORT (a number from 1 to 65535, which web.sh
has checked)

A port that cannot be had (taken, or out of reach) is said in one line with
how to choose another, and ends with status 1.
"""

import errno
import functools
import http.server
import sys


def fail(message):
    print(f"web.sh: {message}: choose another with PORT=N ./scripts/web.sh", file=sys.stderr)
    sys.exit(1)


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except PermissionError:
        fail(f"port {port} needs more rights than this user has")
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            fail(f"port {port} is taken by another program")
        fail(f"cannot serve on port {port} ({error.strerror})")
    print(f"Serving it on http://localhost:{port}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
