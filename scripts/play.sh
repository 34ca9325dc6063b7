#!/bin/sh
# Sets up, builds and plays the demo in a window. Without a display it plays
# the demo headless instead and writes a frame every five seconds.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cd build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ./retrace "$@"
fi
echo "No display found: playing the demo headless (no window, no sound),"
echo "writing a frame every 5 seconds to build/frames/."
rm -rf frames
printf '\r1' | ./retrace --headless --timeline --frames frames --every 375 "$@"
echo "Frames: $(pwd)/frames"
