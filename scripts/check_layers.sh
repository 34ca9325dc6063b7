#!/bin/sh
# Holds every #include "..." of the source tree to the layer table in
# docs/architecture.md: a file may include only what the row of its layer
# allows, so that includes run down the layers and never up. Prints each
# include that breaks the table, with its file and line, and fails if any do.
set -eu
cd "$(dirname "$0")/.."
table=docs/architecture.md

# The table is the block between the two marker lines: a layer (a folder
# ending in / or one file), then what its files may include: a folder ending
# in /, one file, or the files one folder holds whose names fit a pattern
# with * (any run of characters but /). Whatever a folder in a row allows, a
# header ending in _internal.h is its own folder's, unless the row names it
# itself (its path, or a pattern ending in _internal.h): the one file that
# must see another folder's insides says so in the table. A header ending in
# _testing.h is for the files ending in _testing.cpp beside it; tests,
# benchmarks and fuzzers, which are no layer, may include both.
rows=$(awk '/^<!-- layers: begin -->/ { on = 1; next } /^<!-- layers: end -->/ { on = 0 } on && /^[a-z]/' "$table" |
       sed -n 's/^\([^ ]*\)  *\(.*\)$/\1 \2/p')
[ -n "$rows" ] || { echo "no layer table in $table" >&2; exit 2; }

layers=$(printf '%s\n' "$rows" | cut -d' ' -f1 | sed 's#/$##' | tr '\n' ' ')
# shellcheck disable=SC2086
files=$(git ls-files -- $layers | grep -E '\.(h|cpp)$' || true)
# A list that comes out empty (no git, or no checkout) would check nothing.
[ -n "$files" ] || { echo "no source files to check: $0 reads git's list of tracked files" >&2; exit 2; }

printf '%s\n' "$files" | xargs grep -n -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' 2>/dev/null |
awk -v rows="$rows" '
    BEGIN {
        n = split(rows, line, "\n")
        for (i = 1; i <= n; i++) {
            count = split(line[i], field, " ")
            layer[i] = field[1]
            allowed[i] = ""
            for (k = 2; k <= count; k++) allowed[i] = allowed[i] " " field[k]
        }
        layer_count = n
        broken = 0
    }
    # The longest layer prefix that names the path.
    function layer_of(path,    i, best, best_length) {
        best = 0; best_length = 0
        for (i = 1; i <= layer_count; i++)
            if (index(path, layer[i]) == 1 && length(layer[i]) > best_length) {
                best = i; best_length = length(layer[i])
            }
        return best
    }
    function folder_of(path) {
        sub(/[^\/]*$/, "", path)
        return path
    }
    function fits(target, pattern) {
        gsub(/\./, "\\.", pattern)
        gsub(/\*/, "[^/]*", pattern)
        return target ~ ("^" pattern "$")
    }
    function may_include(row, target,    count, k, prefix) {
        count = split(allowed[row], prefix, " ")
        for (k = 1; k <= count; k++) {
            if (index(prefix[k], "*") > 0) {
                if (fits(target, prefix[k])) return 1
            } else if (index(target, prefix[k]) == 1 && (prefix[k] ~ /\/$/ || target == prefix[k])) return 1
        }
        return 0
    }
    # The row names this header itself, not through a folder.
    function names_itself(row, target,    count, k, entry) {
        count = split(allowed[row], entry, " ")
        for (k = 1; k <= count; k++)
            if (entry[k] == target || (entry[k] ~ /_internal\.h$/ && fits(target, entry[k]))) return 1
        return 0
    }
    # Why a folder keeps this header to itself, or "" when it does not.
    function kept_by_folder(row, file, target) {
        if (target ~ /_internal\.h$/ && folder_of(target) != folder_of(file) && !names_itself(row, target))
            return "its folder'"'"'s own"
        if (target ~ /_testing\.h$/ && !(file ~ /_testing\.(h|cpp)$/ && folder_of(target) == folder_of(file)))
            return "for tests"
        return ""
    }
    {
        split($0, part, ":")
        file = part[1]; number = part[2]
        target = $0
        sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
        row = layer_of(file)
        if (row == 0) next
        if (!may_include(row, target)) {
            printf "%s:%s: %s may not include \"%s\"\n", file, number, layer[row], target
            broken = 1
        } else if ((why = kept_by_folder(row, file, target)) != "") {
            printf "%s:%s: \"%s\" is %s\n", file, number, target, why
            broken = 1
        }
    }
    END { exit broken }
' || { echo "includes that break the layer table of $table" >&2; exit 1; }
echo "every include keeps to the layers of $table"
