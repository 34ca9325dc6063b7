#!/bin/sh
# Sets up what every step below needs and builds the release preset in build/
# (on top of a play build there, if any), then runs every test: the layering
# check of every include against docs/architecture.md; the suite in the release
# build; again under AddressSanitizer and UndefinedBehaviorSanitizer (which
# also play the whole demo headless); a whole real-time run with the timer and
# audio threads under ThreadSanitizer; twenty headless runs that must give one
# digest; the baseline build of the hot loops and the plain build of every
# pixel rule, which must each give the release build's digests; a bounded
# fuzzing run of every fuzz target; the browser build, under node and in
# headless Chromium; and the scripts' own tests, on the trees built by then.
set -eu
cd "$(dirname "$0")/.."
. scripts/build_tree.sh
./scripts/setup.sh test
./scripts/check_layers.sh
jobs=$(nproc)
ctest --preset release -j"$jobs"

use_build_tree build-asan desktop
cmake --preset asan -DRETRACE_BENCH=OFF >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

use_build_tree build-tsan desktop
cmake --preset tsan -DRETRACE_TESTS=OFF -DRETRACE_BENCH=OFF >/dev/null
cmake --build --preset tsan -j"$jobs" --target retrace
(cd build-tsan && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 exitcode=66" \
    ./retrace --sound device --format 1 --timeline </dev/null)
release_build_tree

./scripts/repeat_runs.sh 20
./scripts/same_digests.sh baseline
./scripts/same_digests.sh plain
./scripts/fuzz.sh
./scripts/web_test.sh
./tests/scripts/scripts_test.sh
