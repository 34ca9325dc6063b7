#!/bin/sh
# Builds the demo with its hot loops for the x86-64 baseline alone and fails
# unless its whole headless run gives the release build's digest in every
# display format: the AVX2 loops and their baseline twins draw one picture.
set -eu
cd "$(dirname "$0")/.."
cmake --preset baseline >/dev/null
cmake --build --preset baseline -j"$(nproc)" --target retrace >/dev/null
for format in 1 2 3 4 5; do
    release=$(cd build && ./retrace --headless --sound offline --format "$format" --digest | tail -n 1)
    baseline=$(cd build-baseline && ./retrace --headless --sound offline --format "$format" --digest | tail -n 1)
    if [ "$release" != "$baseline" ]; then
        echo "format $format: the baseline build gave $baseline, the release build $release" >&2
        exit 1
    fi
done
echo "baseline loops: the release build's digest in all five formats"
