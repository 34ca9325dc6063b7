#!/bin/sh
# Builds the demo in a preset of the same pictures (baseline: the hot loops
# for the x86-64 baseline alone, without their AVX2 twins; plain: every pixel
# rule in its plain form) and fails unless its whole headless run gives the
# release build's digest in every display format.
set -eu
cd "$(dirname "$0")/.."
. scripts/build_tree.sh
preset=${1:?usage: same_digests.sh baseline|plain}
use_build_tree "build-$preset" desktop
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)" --target retrace >/dev/null
for format in 1 2 3 4 5; do
    release=$(cd build && ./retrace --headless --sound offline --format "$format" --digest | tail -n 1)
    other=$(cd "build-$preset" && ./retrace --headless --sound offline --format "$format" --digest | tail -n 1)
    if [ "$release" != "$other" ]; then
        echo "format $format: the $preset build gave $other, the release build $release" >&2
        exit 1
    fi
done
echo "$preset build: the release build's digest in all five formats"
