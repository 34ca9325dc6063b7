#!/bin/sh
# Builds the demo's site into build-web/site/: the page and its scripts, the
# WebAssembly build (the web preset) and the song rendered natively by the
# release build; then serves it on http://localhost:8026/ until stopped
# (PORT=N for another port). The folder plays from any static web server,
# offline. `scripts/web.sh build` only builds it.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh browser
# Debian's emscripten runs its tools on node with Debian's node modules,
# which a node from elsewhere does not look in by itself.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
site=build-web/site
echo "The site is $(pwd)/$site: $(du -sb "$site" | cut -f1) bytes"
[ "${1:-}" = build ] && exit 0
port=${PORT:-8026}
echo "Serving it on http://localhost:$port/ (Ctrl+C stops)"
exec python3 web/serve_site.py "$site" "$port"
