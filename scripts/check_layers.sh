#!/usr/bin/env bash
# Checks that every layer uses only the layers the table in CONTRIBUTING.md lets it use:
# each #include "folder/..." (or <folder/...>) of ours in the layer folders, and the
# libraries each folder's CMakeLists.txt links. Names every wrong one as file:line and fails.
# tests/ and bench/ may use every layer and are not checked.
#   check_layers.sh [ROOT]   (default: the tree this script is in)
# The backquotes in the patterns are the table's own, not command substitutions.
# shellcheck disable=SC2016
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

# The rows of the layers table: | `core/` | `sealgate_core` | holds | may use |. The last
# column names the folders in backquotes; other backquoted words there are not folders.
declare -A allowed=()
while IFS= read -r row; do
    folder="$(sed -E 's/^\| *`([a-z_]+)\/`.*/\1/' <<<"$row")"
    uses="$(awk -F'|' '{ print $(NF - 1) }' <<<"$row")"
    allowed[$folder]="$folder$( (grep -oE '`[a-z_]+`' <<<"$uses" || true) | tr -d '`' | sed 's/^/ /' | tr -d '\n')"
done < <(grep -E '^\| *`[a-z_]+/` *\|' CONTRIBUTING.md)

if [ "${#allowed[@]}" -eq 0 ]; then
    echo "check_layers.sh: no layers table in $root/CONTRIBUTING.md" >&2
    exit 2
fi
for folder in "${!allowed[@]}"; do
    if [ ! -d "$folder" ]; then
        echo "check_layers.sh: CONTRIBUTING.md names $folder/, which does not exist" >&2
        exit 2
    fi
done

# Whether layer may use used: used is a layer and in layer's row. A folder not in the table
# (a system header's, a Qt one's) is not ours to judge.
may_use() {
    local layer="$1" used="$2" name
    [ -n "${allowed[$used]+set}" ] || return 0
    for name in ${allowed[$layer]}; do
        [ "$name" = "$used" ] && return 0
    done
    return 1
}

wrong=0
for layer in "${!allowed[@]}"; do
    # Every include naming a folder: file:line:folder.
    while IFS=: read -r file line used; do
        if ! may_use "$layer" "$used"; then
            echo "$file:$line: $layer/ includes $used/ (it may use: ${allowed[$layer]})"
            wrong=1
        fi
    done < <(grep -rnE --include='*.h' --include='*.cpp' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][a-z_]+/' "$layer" |
        sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([a-z_]+)\/.*/\1:\2:\3/')

    # The libraries of ours its CMakeLists.txt links: a call may span lines.
    cmake_file="$layer/CMakeLists.txt"
    [ -f "$cmake_file" ] || continue
    while IFS=: read -r line used; do
        if ! may_use "$layer" "$used"; then
            echo "$cmake_file:$line: $layer/ links sealgate_$used (it may use: ${allowed[$layer]})"
            wrong=1
        fi
    done < <(awk '
        /target_link_libraries[[:space:]]*\(/ { inside = 1; first = 1 }
        inside {
            text = $0
            sub(/#.*/, "", text)
            n = split(text, words, /[[:space:]()]+/)
            for (i = 1; i <= n; i++) {
                if (words[i] == "target_link_libraries") continue
                if (first && words[i] != "") { first = 0; continue } # the target itself
                if (words[i] ~ /^sealgate_[a-z_]+$/) {
                    name = words[i]
                    sub(/^sealgate_/, "", name)
                    print NR ":" name
                }
            }
            if (text ~ /\)/) inside = 0
        }' "$cmake_file")
done

if [ "$wrong" -ne 0 ]; then
    echo "check_layers.sh: the uses above cross the layers in CONTRIBUTING.md" >&2
    exit 1
fi
echo "check_layers.sh: every include and link keeps to the layers"
