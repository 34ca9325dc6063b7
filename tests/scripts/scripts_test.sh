#!/bin/sh
# The scripts as a newcomer runs them, each fault they once had shown on a
# small fixture: a copied or moved checkout's build tree, a browser tree where
# the desktop one belongs, two builds of one tree at once, a port that is
# taken, the recording's closing line naming the real file, and the layer
# check's rules. Runs after the browser build (web.sh serves the site it
# built) with build/ built.
set -u
cd "$(dirname "$0")/../.." || exit 1
top=$(pwd -P)
scratch=$(mktemp -d)
servers=""
cleanup() {
    for pid in $servers; do kill "$pid" 2>/dev/null; done
    rm -rf "$scratch" "$top/build/scripts-test.mp4"
}
trap cleanup EXIT

passed=0
failed=0
pass() {
    passed=$((passed + 1))
    echo "ok: $1"
}
fail() {
    failed=$((failed + 1))
    echo "FAILED: $1"
    [ -f "${2:-}" ] && sed 's/^/    /' "$2"
}

# Runs use_build_tree in folder $1 for tree build and kind $2, its output in $3.
use_tree() {
    (cd "$1" && . "$top/scripts/build_tree.sh" && use_build_tree build "$2" && echo "got the tree") >"$3" 2>&1
}
cache_home() {
    sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/build/CMakeCache.txt"
}
# Waits up to 30 s for file $1 to contain $2.
wait_for() {
    tries=0
    until grep -q "$2" "$1" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -le 300 ] || return 1
        sleep 0.1
    done
}

# --- A build tree that belongs to another source tree ---
mkdir "$scratch/clone"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(fixture NONE)\nadd_subdirectory(part)\n' \
    >"$scratch/clone/CMakeLists.txt"
mkdir "$scratch/clone/part"
touch "$scratch/clone/part/CMakeLists.txt"
cmake -S "$scratch/clone" -B "$scratch/clone/build" >/dev/null
cp -a "$scratch/clone" "$scratch/copy"
cp -a "$scratch/clone" "$scratch/left-behind"

out=$scratch/out
if use_tree "$scratch/clone" desktop "$out" && [ "$(cat "$out")" = "got the tree" ] &&
    [ "$(cache_home "$scratch/clone")" = "$scratch/clone" ]; then
    pass "a tree of this source tree is kept as it is, silently"
else
    fail "a tree of this source tree is kept as it is, silently" "$out"
fi

# The copy is configured afresh, none of what the build made for the other
# tree left (in a real build, objects whose record of headers names the other
# tree's); so is one whose original has gone away.
mv "$scratch/clone" "$scratch/moved"
for tree in copy left-behind; do
    echo "a file of the user's" >"$scratch/$tree/build/mine.txt"
    if use_tree "$scratch/$tree" desktop "$out" && [ "$(grep -c . "$out")" = 2 ] &&
        grep -q "^build/ was configured for another source tree ($scratch/clone): configuring it afresh" "$out" &&
        [ -z "$(find "$scratch/$tree/build" -name 'CMake*')" ] && [ -f "$scratch/$tree/build/mine.txt" ] &&
        cmake -S "$scratch/$tree" -B "$scratch/$tree/build" >>"$out" 2>&1 &&
        [ "$(cache_home "$scratch/$tree")" = "$scratch/$tree" ]; then
        pass "$tree: a tree configured for another source tree is configured afresh, in one line"
    else
        fail "$tree: a tree configured for another source tree is configured afresh, in one line" "$out"
    fi
done

# --- A tree of the other kind stops the script and is left alone ---
fixture=$scratch/copy
cp "$fixture/build/CMakeCache.txt" "$scratch/desktop-cache"
cp "$scratch/desktop-cache" "$scratch/browser-cache"
echo "CMAKE_TOOLCHAIN_FILE:FILEPATH=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake" >>"$scratch/browser-cache"
# cache asked-for-kind expected-status expected-words
while read -r cache kind status words; do
    cp "$scratch/$cache" "$fixture/build/CMakeCache.txt"
    use_tree "$fixture" "$kind" "$out"
    got=$?
    if [ "$got" = "$status" ] && grep -q "$words" "$out" && cmp -s "$scratch/$cache" "$fixture/build/CMakeCache.txt"; then
        pass "$cache asked for as $kind: status $status"
    else
        fail "$cache asked for as $kind: status $got, not $status" "$out"
    fi
done <<EOF
browser-cache desktop 1 ^build/ holds a browser build, where the scripts build the desktop one: move it away
desktop-cache browser 1 ^build/ holds a desktop build, where the scripts build the browser one
browser-cache browser 0 ^got the tree
desktop-cache desktop 0 ^got the tree
EOF

# --- Two builds of one tree at once: the second says so and waits ---
mkfifo "$scratch/release"
(cd "$fixture" && . "$top/scripts/build_tree.sh" && use_build_tree build desktop && echo held &&
    read -r _ <"$scratch/release") >"$scratch/first" 2>&1 &
first=$!
wait_for "$scratch/first" held
use_tree "$fixture" desktop "$scratch/second" &
second=$!
if wait_for "$scratch/second" "^build/ is being built by another run of the scripts: waiting" &&
    sleep 0.5 && ! grep -q "got the tree" "$scratch/second"; then
    waited=yes
else
    waited=no
fi
echo >"$scratch/release"
wait "$first"
if [ "$waited" = yes ] && wait "$second" && grep -q "got the tree" "$scratch/second"; then
    pass "a second build of a locked tree says that one is running, waits, then goes on"
else
    fail "a second build of a locked tree says that one is running, waits, then goes on" "$scratch/second"
fi

# --- web.sh on a port that is taken, or on no port at all ---
mkdir "$scratch/site"
echo "the fixture's page" >"$scratch/site/index.html"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 web/serve_site.py "$scratch/site" "$port" >"$scratch/serving" 2>&1 &
servers=$!
if wait_for "$scratch/serving" "^Serving it on http://localhost:$port/" &&
    python3 -c 'import sys, urllib.request; sys.exit(urllib.request.urlopen(sys.argv[1], timeout=10).read() != b"the fixture'"'"'s page\n")' \
        "http://127.0.0.1:$port/"; then
    pass "the site is served on the port asked for"
else
    fail "the site is served on the port asked for" "$scratch/serving"
fi
# A port that is not one is said before the build, with status 2.
for asked in "$port" abc 0 70000 123456789012345678901; do
    case $asked in
        "$port")
            status=1
            words="^web.sh: port $port is taken by another program: choose another with PORT=N ./scripts/web.sh$"
            ;;
        *)
            status=2
            words="^web.sh: PORT is '$asked', not a port number from 1 to 65535: give one, e.g. PORT=8027"
            ;;
    esac
    PORT=$asked ./scripts/web.sh >"$out" 2>&1
    got=$?
    if [ "$got" = "$status" ] && grep -q "$words" "$out" && ! grep -q -e Traceback -e "^Serving" "$out"; then
        pass "PORT=$asked: says why it cannot serve, status $status"
    else
        fail "PORT=$asked: status $got" "$out"
    fi
done

# --- play.sh without a display names the video it really made ---
for video in scripts-test.mp4 "$scratch/mine.mp4"; do
    case $video in
        /*) where=$video ;;
        *) where=$top/build/$video ;;
    esac
    DISPLAY='' WAYLAND_DISPLAY='' ./scripts/play.sh --record "$video" --start-scene 8 >"$out" 2>&1
    got=$?
    if [ "$got" = 0 ] && [ "$(tail -n 1 "$out")" = "The video is $where" ] && [ -s "$where" ] &&
        ! grep -q "No display found" "$out"; then
        pass "play.sh --record $video: says the video is $where"
    else
        fail "play.sh --record $video: status $got" "$out"
    fi
done

# --- The layer check: a row's pattern, and the headers a folder keeps ---
layers=$scratch/layers
mkdir -p "$layers/scripts" "$layers/docs" "$layers/app" "$layers/lib" "$layers/tests"
cp scripts/check_layers.sh "$layers/scripts/"
printf '%s\n' '<!-- layers: begin -->' 'app/  app/ lib/lib*.h' 'app/list.cpp  app/ lib/ lib/lib_internal.h' \
    'lib/  lib/' '<!-- layers: end -->' \
    >"$layers/docs/architecture.md"
touch "$layers/lib/lib.h" "$layers/lib/lib_internal.h" "$layers/lib/lib_testing.h" "$layers/lib/other.h"
git -C "$layers" init -q
# file header expected-status
while read -r file header expected; do
    printf '#include "%s"\n' "$header" >"$layers/$file"
    git -C "$layers" add -A
    "$layers/scripts/check_layers.sh" >"$out" 2>&1
    got=$?
    if [ "$got" = "$expected" ]; then
        pass "layers: $file including $header gives status $got"
    else
        fail "layers: $file including $header gives status $got, not $expected" "$out"
    fi
    rm "$layers/$file"
done <<'CASES'
app/a.cpp lib/lib.h 0
app/a.cpp lib/other.h 1
app/a.cpp lib/lib_internal.h 1
app/a.cpp lib/lib_testing.h 1
lib/a.cpp lib/lib_internal.h 0
lib/a.cpp lib/lib_testing.h 1
lib/lib_testing.cpp lib/lib_testing.h 0
app/app_testing.cpp lib/lib_testing.h 1
tests/t.cpp lib/lib_internal.h 0
app/list.cpp lib/lib_internal.h 0
app/list.cpp lib/lib_testing.h 1
CASES

echo "scripts: $passed passed, $failed failed"
[ "$failed" = 0 ]
