#!/bin/sh
# Sets retrace up for one purpose: installs from Debian's packages what that
# purpose needs (only what is missing), then configures build/ and builds
# what the purpose runs there.
#   play   the demo alone, without tests, benchmarks or fuzzers (the default)
#   bench  the demo and its benchmarks
#   test   everything the test command's steps build and run
# All three share build/: a tree that is already there is built on, never
# configured a second time beside it. Playing builds the demo in whatever tree
# it finds (a test tree builds the same binary); benchmarks switch the
# benchmarks on in it; the test command configures it as the release preset.
set -eu
cd "$(dirname "$0")/.."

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
# A purpose that builds elsewhere (the browser build) adds its list here and
# its own line below.

purpose=${1:-play}
case $purpose in
    play) packages=$play_packages ;;
    bench) packages="$play_packages $bench_packages" ;;
    test) packages="$play_packages $bench_packages $test_packages" ;;
    *)
        echo "usage: scripts/setup.sh [play|bench|test]" >&2
        exit 2
        ;;
esac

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
    play)
        [ -f build/CMakeCache.txt ] || cmake --preset play >/dev/null
        cmake --build --preset play -j"$jobs"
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
