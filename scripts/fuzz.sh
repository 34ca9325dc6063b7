#!/bin/sh
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# RUNS inputs (default 2000; for a longer session by hand give more, e.g.
# scripts/fuzz.sh 1000000). Seeds are made afresh from the committed assets
# and module; what a run finds beyond them stays in build-fuzz/corpus/. Any
# crash, sanitizer report or failed check stops the script with a non-zero
# status, the input that caused it kept in build-fuzz/artifacts/.
set -eu
cd "$(dirname "$0")/.."
. scripts/build_tree.sh
runs=${1:-2000}
build=build-fuzz
targets="bmp_fuzz pcx_fuzz mesh_fuzz raster_fuzz music_fuzz"
use_build_tree "$build" desktop

cmake -S . -B "$build" -DRETRACE_FUZZ=ON -DRETRACE_TESTS=OFF -DRETRACE_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
# shellcheck disable=SC2086
if ! cmake --build "$build" -j"$(nproc)" --target make_seeds $targets >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log"
  exit 1
fi

rm -rf "$build/seeds"
for target in $targets; do mkdir -p "$build/seeds/$target" "$build/corpus/$target"; done
mkdir -p "$build/artifacts"
"$build/fuzz/make_seeds" . "$build/seeds"

for target in $targets; do
  extra=""
  [ "$target" = music_fuzz ] && extra="-dict=fuzz/xm.dict"
  log="$build/$target.log"
  # Inputs that once found a fault run first, every time.
  regressions=""
  [ -d "fuzz/regressions/$target" ] && regressions="fuzz/regressions/$target"
  # A fixed seed makes the short run the same on every machine; inputs up to
  # the size of our largest seed (the module) and a little past it; an input
  # that takes more than 30 s is a hang.
  # shellcheck disable=SC2086
  if ! "$build/fuzz/$target" -runs="$runs" -seed=1 -max_len=2000000 -rss_limit_mb=4096 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" $extra \
      "$build/corpus/$target" "$build/seeds/$target" $regressions >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target failed (log: $log; input: $build/artifacts/$target-*)"
    exit 1
  fi
  summary=$(grep -E '^#[0-9]+.*(DONE|INITED)' "$log" | tail -n 1)
  echo "fuzz: $target: $summary"
done
# Each target that ran its inputs without a fault counts as passed.
echo "fuzz: $(echo $targets | wc -w) passed, 0 failed"
