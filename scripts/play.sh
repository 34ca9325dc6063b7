#!/bin/sh
# Sets up what playing needs, builds the demo and plays it in a window.
# Without a display it records the demo into retrace.mp4 instead, and says
# where it put it.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh play
cd build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ./retrace "$@"
fi
echo "No display found: recording the demo to a video instead."
./retrace --record retrace.mp4 --force "$@"
echo "The video is $(pwd)/retrace.mp4"
