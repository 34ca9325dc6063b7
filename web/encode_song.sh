#!/bin/sh
# Compresses the rendered song for the site: Opus files of 10 seconds each,
# so that the page can start the song as soon as its first part is decoded
# and decode the rest while it plays. Each part but the last runs 20 ms into
# the next, over which the page crossfades them: a browser decodes (and
# resamples) each file on its own, and the edges are where a file's filters
# run out. A manifest names the parts.
#   encode_song.sh SOUND.wav OUT_DIR NAME
set -eu
wav=$1 out=$2 name=$3
rate=48000                  # what render_song writes and Opus runs at
part=$((10 * rate))         # whole seconds: a part starts on a sample at any output rate
overlap=$((rate / 50))
# 16-bit stereo after a 44-byte header.
frames=$(( ($(wc -c <"$wav") - 44) / 4 ))
mkdir -p "$out"
list=""
start=0
n=0
while [ "$start" -lt "$frames" ]; do
    end=$((start + part + overlap))
    [ "$end" -gt "$frames" ] && end=$frames
    file=$(printf '%s-%02d.opus' "$name" "$n")
    ffmpeg -hide_banner -loglevel error -nostdin -y -i "$wav" \
        -af "atrim=start_sample=$start:end_sample=$end" -c:a libopus -b:a 96k "$out/$file"
    list="$list${list:+, }\"$file\""
    start=$((start + part))
    n=$((n + 1))
done
printf '{"rate": %d, "frames": %d, "part_frames": %d, "overlap_frames": %d, "parts": [%s]}\n' \
    "$rate" "$frames" "$part" "$overlap" "$list" >"$out/$name.song.json"
