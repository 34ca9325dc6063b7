#!/bin/sh
# Sets up and builds as play.sh does, then runs every test: in the release
# build, and again in the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer), which also plays the whole demo headless.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc)
ctest --preset release -j"$jobs"
cmake --preset asan -DRETRACE_BENCH=OFF >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"
