#!/bin/sh
# Makes the README's pictures from the program's own output: a contact sheet
# of the eight scenes from --frames, an animated preview from --record, and
# the player paused with its overlay, in a window on a display of its own.
# Installs what it needs and builds the demo through scripts/setup.sh docs
# (the play set-up, ImageMagick for montage, convert and import, the font of
# the labels, and Xvfb for the player's window).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh docs
out=$(pwd)/docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd build

# One picture of each moment, in the order of the run (ticks of a whole run).
printf '\r1' | ./retrace --headless --frames "$work/frames" --shot-at 700 --shot-at 1300 --shot-at 2100 \
    --shot-at 3600 --shot-at 6300 --shot-at 7600 --shot-at 9000 --shot-at 11000 --shot-at 12300 \
    --shot-at 13300 --shot-at 15000 --shot-at 16500 >/dev/null
set -- "1: the sprite sphere fades in" "1: the picture flickers over it" "1: the cross-fade chain" \
    "2: flare spheres over the bands" "3: a pulsing blob in a textured sphere" "3: the credits strip scrolls" \
    "4: a dithered ring, circling spheres" "4: one bit, sixteen greys" "5: the ring split, colour and dither" \
    "6: flight through the tunnel" "7: flight along the dithered ring" "8: the breathing tower of cubes"
for frame in "$work"/frames/*.png; do
    convert "$frame" -filter point -resize '400x300!' -background black -fill '#d0d0ff' -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 15 \
        label:"$1" -gravity center -append "$work/labelled-$(basename "$frame")"
    shift
done
montage "$work"/labelled-*.png -tile 4x3 -geometry +4+4 -background '#101018' "$out/scenes.png"

# A little over a second of each scene, cut from a recording of the whole run.
./retrace --record "$work/run.mp4" --size 320x240 >/dev/null 2>&1
for at in 15.5 50 95 121 164 178 203 220; do
    ffmpeg -v error -y -ss "$at" -t 1.2 -i "$work/run.mp4" -an "$work/cut-$at.mp4"
    echo "file '$work/cut-$at.mp4'" >> "$work/list.txt"
done
ffmpeg -v error -y -f concat -safe 0 -i "$work/list.txt" \
    -vf "fps=12,scale=256:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=96[p];[b][p]paletteuse=dither=bayer" "$out/preview.gif"

# The player paused in scene 5 (at scale 2, the window is 640x480 in the
# middle of the screen), then told to quit.
Xvfb :93 -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=:93 ./retrace --player --sound none --format 1 --scale 2 --start-at 12200 --press-at 40:space \
    --press-at 300:quit </dev/null >/dev/null 2>&1 &
sleep 3.5
DISPLAY=:93 import -window root "$work/root.png"
wait $!
kill "$xvfb"
convert "$work/root.png" -crop 640x480+320+272 +repage -strip "$out/player.png"
echo "wrote $out/scenes.png, $out/preview.gif and $out/player.png"
