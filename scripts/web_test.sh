#!/bin/sh
# The browser build's tests: builds the site (scripts/web.sh build); plays the
# simulated run of every display format under node, which must give the
# desktop build's digests; then drives the real page in headless Chromium
# (web/test/page_test.js): a click and keys through the ?dos set-up and menu
# to scene 1 on the canvas, a whole run whose scenes end where the desktop's
# do, the ?headless page's digests, and what the page says of a file it
# lacks, a wrong parameter and a song part it cannot play; and the player
# around the demo (web/test/player_test.js): one click to play, the end and
# Esc offering to play again, a phone, file://, loading, offline play, the
# pace of scan-outs.
set -eu
cd "$(dirname "$0")/.."
./scripts/web.sh build
site=build-web/site
expected=build-web/desktop-answers.txt
(cd build && ./retrace --headless --sound offline --format 1 --timeline | grep '^scene ') >"$expected"

# The five runs at once, each in a node of its own.
for format in 1 2 3 4 5; do
    (cd build && ./retrace --headless --sound offline --format "$format" --digest | tail -n 1 |
        sed "s/^digest /digest $format /") >>"$expected"
    node web/run_headless.js "$site" --headless --sound offline --format "$format" --digest \
        >"build-web/node-$format.txt" &
done
wait
for format in 1 2 3 4 5; do
    desktop=$(grep "^digest $format " "$expected" | cut -d' ' -f3)
    browser=$(tail -n 1 "build-web/node-$format.txt" | sed 's/^digest //')
    if [ "$desktop" != "$browser" ]; then
        echo "format $format: the browser build gave '$browser' under node, the desktop build $desktop" >&2
        exit 1
    fi
done
echo "browser build under node: the desktop build's digest in all five formats"

npm ci --prefix web/test --no-audit --no-fund >/dev/null
node web/test/page_test.js "$site" "$expected"
node web/test/player_test.js "$site"
