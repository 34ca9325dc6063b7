#!/bin/sh
# Sets retrace up for one purpose: installs from Debian's packages what that
# purpose needs (only what is missing), then configures build/ and builds
# what the purpose runs there.
#   play   the demo alone, without tests, benchmarks or fuzzers (the default)
#   bench  the demo and its benchmarks
#   test   everything the test command's steps build and run
#   browser  the demo's web site and its tests (scripts/web.sh), on top of play
#   docs   the README's pictures (scripts/make_readme_media.sh), on top of play
# All three share build/: a tree that is already there is built on, never
# configured a second time beside it. Playing builds the demo in whatever tree
# it finds (a test tree builds the same binary); benchmarks switch the
# benchmarks on in it; the test command configures it as the release preset.
# build/ is locked while this runs, and configured afresh when it was made for
# another source tree (see build_tree.sh).
set -eu
cd "$(dirname "$0")/.."
. scripts/build_tree.sh

# Each purpose installs its own list on top of the lists it builds on.
# Playing: the compiler, CMake and pkg-config, the libraries the demo links,
# and ffmpeg, which makes the recording when there is no display.
play_packages="build-essential cmake pkg-config libsdl2-dev libxmp-dev libpng-dev ffmpeg"
# Benchmarks, on top of playing.
bench_packages="libbenchmark-dev"
# Tests, on top of playing and the benchmarks (the test build builds those
# too): GoogleTest; libopenmpt, a second player the module's tests check it
# with; clang and its runtime for the fuzzers (libFuzzer and clang's
# sanitizers); git, whose list of tracked files the layering check reads;
# Xvfb, for the test of a window whose display goes away. GCC's
# AddressSanitizer, UBSan and ThreadSanitizer come with build-essential.
test_packages="libgtest-dev libopenmpt-dev clang libclang-rt-14-dev git xvfb"
# The browser build, on top of playing (whose build renders the song):
# emscripten; Chromium for the page's tests, which npm sets up (a node from
# elsewhere than Debian brings its own npm); Python for the local server.
browser_packages="emscripten chromium python3"
command -v npm >/dev/null 2>&1 || browser_packages="$browser_packages npm"
# The README's pictures, on top of playing (whose ffmpeg cuts the preview):
# ImageMagick labels the frames (in DejaVu Sans) and lays out the contact
# sheet.
docs_packages="imagemagick fonts-dejavu-core xvfb"

purpose=${1:-play}
case $purpose in
    play) packages=$play_packages ;;
    bench) packages="$play_packages $bench_packages" ;;
    test) packages="$play_packages $bench_packages $test_packages" ;;
    browser) packages="$play_packages $browser_packages" ;;
    docs) packages="$play_packages $docs_packages" ;;
    *)
        echo "usage: scripts/setup.sh [play|bench|test|browser|docs]" >&2
        exit 2
        ;;
esac

use_build_tree build desktop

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

jobs=$(nproc)
case $purpose in
    play | docs)
        [ -f build/CMakeCache.txt ] || cmake --preset play >/dev/null
        cmake --build --preset play -j"$jobs"
        ;;
    browser)
        # The site's build runs two native tools: the asset embedder and the
        # song's renderer.
        [ -f build/CMakeCache.txt ] || cmake --preset play >/dev/null
        cmake --build build -j"$jobs" --target retrace embed_files render_song
        ;;
    bench)
        if [ -f build/CMakeCache.txt ]; then
            cmake -S . -B build -DRETRACE_BENCH=ON >/dev/null
        else
            cmake --preset bench >/dev/null
        fi
        cmake --build --preset bench -j"$jobs"
        ;;
    test)
        cmake --preset release >/dev/null
        cmake --build --preset release -j"$jobs"
        ;;
esac
