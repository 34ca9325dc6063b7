#!/bin/sh
# Installs what building retrace needs from Debian's packages (only what is
# missing), then configures and builds the release preset into build/.
# `setup.sh browser` also installs what the browser build and its tests need.
set -eu
cd "$(dirname "$0")/.."

packages="build-essential cmake pkg-config libsdl2-dev libxmp-dev libpng-dev
libgtest-dev libgmock-dev libbenchmark-dev libopenmpt-dev ffmpeg
clang libclang-rt-14-dev"
# The browser build: emscripten, and Chromium for the page's tests, which npm
# sets up (a node from elsewhere than Debian brings its own npm).
browser_packages="emscripten chromium"
if [ "${1:-}" = browser ]; then
    packages="$packages $browser_packages"
    command -v npm >/dev/null 2>&1 || packages="$packages npm"
fi

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        as_root=""
    elif command -v sudo >/dev/null 2>&1; then
        echo "Installing with sudo:$missing"
        as_root="sudo"
    else
        echo "These Debian packages are missing and there is no sudo to install them:$missing" >&2
        exit 1
    fi
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
