#!/bin/sh
# Builds the demo's site into build-web/site/: the page and its scripts, the
# WebAssembly build (the web preset) and the song rendered natively by the
# release build; then serves it on http://localhost:8026/ until stopped
# (PORT=N for another port). The folder plays from any static web server,
# offline. `scripts/web.sh build` only builds it.
set -eu
cd "$(dirname "$0")/.."
. scripts/build_tree.sh
port=${PORT:-8026}
if [ "${1:-}" != build ]; then
    # Said before the build, not after it.
    case $port in
        *[!0-9]* | ??????*) port=0 ;;
    esac
    if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
        echo "web.sh: PORT is '$PORT', not a port number from 1 to 65535: give one, e.g. PORT=8027 ./scripts/web.sh" >&2
        exit 2
    fi
fi
./scripts/setup.sh browser
use_build_tree build-web browser
# Debian's emscripten runs its tools on node with Debian's node modules,
# which a node from elsewhere does not look in by itself.
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
release_build_tree
site=build-web/site
echo "The site is $(pwd)/$site: $(du -sb "$site" | cut -f1) bytes"
[ "${1:-}" = build ] && exit 0
exec python3 scripts/serve_site.py "$site" "$port"
