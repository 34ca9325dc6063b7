#!/bin/sh
# The site's pictures, from the demo's own frames (a headless run's --frames
# at chosen ticks): poster.png, the still the page opens on (scene 3, shown at
# the 4:3 of a monitor), and card.png, the preview a link to the page shows,
# six scenes in a 3x2 grid at 1200x630.
#   make_stills.sh RETRACE MODULE.xm OUT_DIR
set -eu
retrace=$1 module=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$module" "$work/"
poster=6900                                   # scene 3: the blob inside its sphere
card="1000 4200 6900 9800 13300 16600"        # scenes 1, 2, 3, 4, 6 and 8
shots=""
for tick in $poster $card; do shots="$shots --shot-at $tick"; done
# shellcheck disable=SC2086 # one word per option
(cd "$work" && "$retrace" --headless --sound offline --format 1 --frames frames $shots --key-at 16700 >/dev/null)
frame() { printf '%s/frames/%06d.png' "$work" "$1"; }
ffmpeg -loglevel error -y -i "$(frame $poster)" -vf scale=640:480:flags=neighbor "$out/poster.png"
set --
for tick in $card; do set -- "$@" -i "$(frame "$tick")"; done
ffmpeg -loglevel error -y "$@" -filter_complex \
    "[0][1][2][3][4][5]xstack=inputs=6:layout=0_0|w0_0|w0+w1_0|0_h0|w0_h0|w0+w1_h0,scale=1200:600:flags=neighbor,pad=1200:630:0:15:black" \
    "$out/card.png"
