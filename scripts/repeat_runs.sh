#!/bin/sh
# Plays the whole demo headless N times (default 20) and fails unless every
# run gives the same digest.
set -eu
cd "$(dirname "$0")/../build"
runs=${1:-20}
first=""
i=0
while [ "$i" -lt "$runs" ]; do
    digest=$(printf '\r1' | ./retrace --headless --digest | tail -n 1)
    [ -n "$first" ] || first=$digest
    if [ "$digest" != "$first" ]; then
        echo "run $((i + 1)) gave $digest, the first gave $first" >&2
        exit 1
    fi
    i=$((i + 1))
done
echo "$runs headless runs: $first"
