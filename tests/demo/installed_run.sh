#!/bin/sh
# The installed program plays from any directory: installs the build into a
# scratch prefix and plays one frame from an empty folder.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -f "$prefix/share/man/man6/retrace.6"
mkdir "$prefix/empty"
cd "$prefix/empty"
out=$(printf '\r1x' | "$prefix/bin/retrace" --headless --timeline)
echo "$out" | grep -q '^scene 1 first_tick 0 last_tick 1 frames 1 '
