#!/bin/sh
# The browser build's tests: builds the site (scripts/web.sh build); plays the
# simulated run of every display format under node, which must give the
# desktop build's digests, and a run with seeks, which must give its
# timeline and digests; then drives the real page in headless Chromium
# (web/test/page_test.js): a click and keys through the ?dos set-up and menu
# to scene 1 on the canvas, a whole run whose scenes end where the desktop's
# do, the ?headless page's digests, and what the page says of a file it
# lacks, a wrong parameter and a song part it cannot play; and the player
# around the demo (web/test/player_test.js): one click to play, pause, steps
# and seeks by the bar and by ?t= landing on the desktop build's very frames,
# the end's fade and Esc offering to play again or on, a phone, file://,
# loading, offline play, the pace of scan-outs; and the timeline bar
# (web/test/timeline_bar_test.js): the site's timeline against the
# desktop's, its times against the demo's --start-at, seeking by click, drag
# and touch.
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

# The seek is the same there: a start, seeks back and forth, a pause and
# steps give the desktop's timeline and digests.
seeks="--headless --sound offline --format 1 --timeline --digest --start-at 3000 --press-at 100:seek=12000
       --press-at 200:shift+left --press-at 300:space --press-at 320:left --press-at 330:space
       --press-at 400:seek=p6:32 --press-at 500:quit"
# shellcheck disable=SC2086 # the options are words
desktop=$(cd build && ./retrace $seeks </dev/null | grep -E '^(scene|seek|digest) ')
# shellcheck disable=SC2086
browser=$(node web/run_headless.js "$site" $seeks | grep -E '^(scene|seek|digest) ')
if [ "$desktop" != "$browser" ]; then
    echo "a run with seeks: the browser build under node gave" >&2
    echo "$browser" >&2
    echo "where the desktop build gave" >&2
    echo "$desktop" >&2
    exit 1
fi
echo "browser build under node: the desktop build's seeks, timeline and digests"

npm ci --prefix web/test --no-audit --no-fund >/dev/null
node web/test/page_test.js "$site" "$expected"
node web/test/player_test.js "$site" build/retrace
node web/test/timeline_bar_test.js "$site" build/retrace
