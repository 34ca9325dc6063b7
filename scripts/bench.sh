#!/bin/sh
# Sets up what the benchmarks need and builds them beside the demo in build/,
# then runs every benchmark program (each prints its figures as ratios to one
# frame copy measured in the same run) and last one whole headless run of the
# demo: each scene's mean frame cost in frame copies, the wall and CPU time
# against the demo's playing time, the peak resident memory and the time from
# the menu key to the first frame.
# Extra arguments go to every benchmark program, e.g. --benchmark_filter=scale.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh bench
for program in build/bench/*/*_bench; do
    echo "== $program"
    "$program" "$@"
    echo
done
echo "== build/bench/demo/whole_run"
build/bench/demo/whole_run
