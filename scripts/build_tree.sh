# Sourced by the scripts that configure and build a tree, from the top of the
# source tree. use_build_tree DIR KIND (KIND: desktop or browser) makes DIR
# ready for this source tree's build of that kind:
# - it locks DIR for as long as the calling script runs (or until
#   release_build_tree), so that a second script building the same tree
#   says that one is running and waits for it instead of building over it;
# - a DIR configured for another source tree (a copied or moved checkout)
#   is configured afresh for this one, which it says in one line: all that
#   the build made goes (the objects and the record of which headers each
#   one read name the other tree), what else is in DIR stays;
# - a DIR that holds a build of the other kind stops the script with what
#   to do, since that tree is someone's build and not ours to wipe.

use_build_tree() {
    tree=$1
    kind=$2
    mkdir -p "$tree"
    exec 9>"$tree/.lock"
    if ! flock -n 9; then
        echo "$tree/ is being built by another run of the scripts: waiting for it to finish"
        flock 9
    fi

    cache=$tree/CMakeCache.txt
    [ -f "$cache" ] || return 0
    configured_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    here=$(pwd -P)
    if [ -z "$configured_for" ] || [ "$(cd "$configured_for" 2>/dev/null && pwd -P)" != "$here" ]; then
        echo "$tree/ was configured for another source tree ($configured_for): configuring it afresh for $here"
        find "$tree" -name CMakeFiles -prune -exec rm -rf {} +
        rm -f "$cache" "$tree/.ninja_deps" "$tree/.ninja_log"
        return 0
    fi

    if grep -q '^CMAKE_TOOLCHAIN_FILE:[A-Z]*=.*Emscripten' "$cache"; then
        found=browser
    else
        found=desktop
    fi
    if [ "$found" != "$kind" ]; then
        echo "$tree/ holds a $found build, where the scripts build the $kind one: move it away or remove it, then run this again" >&2
        exit 1
    fi
}

# Lets the tree go before the script goes on to something long that does not
# build it (a server, the demo itself).
release_build_tree() {
    exec 9>&-
}
