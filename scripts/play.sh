#!/bin/sh
# Sets up what playing needs, builds the demo and plays it in a window.
# Without a display it records the demo into retrace.mp4 instead (or into the
# file of a --record among the arguments), and says where it put it. The
# arguments go on to retrace, which runs in build/: relative names are taken
# there. A recording gets --force, so a second run overwrites the first video.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh play
cd build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ./retrace "$@"
fi
# The demo takes the last --record it is given.
video=""
previous=""
for arg in "$@"; do
    [ "$previous" = --record ] && video=$arg
    previous=$arg
done
if [ -z "$video" ]; then
    echo "No display found: recording the demo to a video instead."
    video=retrace.mp4
    set -- --record "$video" "$@"
fi
./retrace --force "$@"
case $video in
    /*) ;;
    *) video=$(pwd)/$video ;;
esac
echo "The video is $video"
