#!/usr/bin/env bash
# Runs clang-tidy-14 with the checks of .clang-tidy over the given files, or over every C++
# source of the tree, in parallel; fails on any finding. Uses the compile_commands.json of a
# build directory configured with the tests and benchmarks on (scripts/test.sh makes one).
#   tidy.sh [FILE...]
# A header is checked through the sources that include it; other files are skipped, so the
# output of `git diff --name-only main` can be passed as it is.
#   SEALGATE_BUILD_DIR  the build directory (default: build)
#   SEALGATE_TIDY_JOBS  parallel runs (default: nproc)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SEALGATE_BUILD_DIR:-$root/build}"
jobs="${SEALGATE_TIDY_JOBS:-$(nproc)}"
tidy=clang-tidy-14
cd "$root"

if ! command -v "$tidy" >/dev/null; then
    echo "tidy.sh: $tidy is missing (it is in scripts/packages-test.txt)" >&2
    exit 2
fi
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
    echo "tidy.sh: no $database; build first (./scripts/test.sh, or cmake with" \
        "-DSEALGATE_BUILD_TESTS=ON -DSEALGATE_BUILD_BENCH=ON and cmake --build)" >&2
    exit 2
fi

# Every source the tree keeps, tracked or new, and not inside a build directory.
all_sources() {
    git ls-files --cached --others --exclude-standard -- '*.cpp' | sort -u
}

sources=()
if [ $# -eq 0 ]; then
    mapfile -t sources < <(all_sources)
else
    for file in "$@"; do
        file=$(realpath --relative-to="$root" "$file")
        case "$file" in
        *.cpp)
            [ -f "$file" ] && sources+=("$file") ;;
        *.h)
            [ -f "$file" ] || continue
            # The header's own source, else every source that includes it.
            if [ -f "${file%.h}.cpp" ]; then
                sources+=("${file%.h}.cpp")
            else
                mapfile -t -O "${#sources[@]}" sources < <(all_sources |
                    xargs grep -lF "#include \"$file\"" || true)
            fi ;;
        esac
    done
fi
if [ ${#sources[@]} -eq 0 ]; then
    echo "tidy.sh: no C++ source to check"
    exit 0
fi
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u)

# A source the build does not know yet (new since the last configure) makes cmake run again;
# one still unknown after that is an error, not a file silently left out.
unknown() {
    python3 - "$database" "$root" "$@" <<'EOF'
import json, os, sys
known = {os.path.realpath(e["file"]) for e in json.load(open(sys.argv[1]))}
for f in sys.argv[3:]:
    if os.path.realpath(os.path.join(sys.argv[2], f)) not in known:
        print(f)
EOF
}
if [ -n "$(unknown "${sources[@]}")" ]; then
    cmake -S "$root" -B "$build" >/dev/null
fi
missing=$(unknown "${sources[@]}")
if [ -n "$missing" ]; then
    echo "tidy.sh: not in $database (configure $build with the tests and benchmarks on):" >&2
    printf '  %s\n' $missing >&2
    exit 2
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/sealgate-tidy-XXXXXX")
trap 'rm -rf "$out"' EXIT

# clang-tidy checks a source once for each of its compile commands: the helper every Qt
# test links in has one per test, a fixture the benchmarks share has two. Two commands of
# one source that differ only in defines and include paths, and preprocess to the same text
# (line markers included, so the same headers, system or not), cannot differ in findings;
# only one of them is checked. Any other difference keeps both.
mkdir "$out/db"
python3 - "$database" "$out/db/compile_commands.json" <<'EOF'
import hashlib, json, shlex, subprocess, sys
entries = json.load(open(sys.argv[1]))
per_file = {}
for entry in entries:
    per_file[entry["file"]] = per_file.get(entry["file"], 0) + 1

def key(entry):
    args = entry.get("arguments") or shlex.split(entry["command"])
    flags, preprocess, rest = [], [], iter(args[1:])
    for arg in rest:
        if arg == "-o":
            next(rest)
            continue
        if arg != "-c":
            preprocess.append(arg)
        if arg in ("-D", "-I", "-isystem"):
            preprocess.append(next(rest))
        elif not arg.startswith(("-D", "-I", "-isystem")) and arg != entry["file"]:
            flags.append(arg)
    text = subprocess.run(["clang++-14", "-E", "-o", "-"] + preprocess, cwd=entry["directory"],
                          capture_output=True)
    if text.returncode != 0:
        return None
    return entry["file"], tuple(flags), hashlib.sha256(text.stdout).hexdigest()

kept, seen = [], set()
for entry in entries:
    if per_file[entry["file"]] > 1:
        k = key(entry)
        if k is not None and k in seen:
            continue
        seen.add(k)
    kept.append(entry)
json.dump(kept, open(sys.argv[2], "w"), indent=1)
if len(kept) < len(entries):
    print(f"clang-tidy: {len(entries) - len(kept)} compile commands the same as another left out")
EOF
echo "clang-tidy: ${#sources[@]} sources, $jobs at a time"
: >"$out/failed"
status=0
printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -I{} sh -c \
    'f=$1; log="$2/$(printf %s "$f" | tr / _).log"
     "$3" -p "$4" --quiet "$f" >"$log" 2>&1 || echo "$f" >>"$2/failed"' \
    sh {} "$out" "$tidy" "$out/db" || status=$?

# A header's finding shows once for each source that includes it: print each one once.
findings=$(cat "$out"/*.log | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u || true)
count=0
if [ -n "$findings" ]; then
    count=$(printf '%s\n' "$findings" | wc -l)
fi
if [ -s "$out/failed" ] || [ "$status" -ne 0 ]; then
    while read -r f; do
        echo "=== $f"
        grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' \
            "$out/$(printf %s "$f" | tr / _).log" || true
    done <"$out/failed"
    if [ -n "$findings" ]; then
        echo "=== every finding once"
        printf '%s\n' "$findings"
    fi
    echo "clang-tidy: $count finding(s) in ${#sources[@]} sources; failed: $(wc -l <"$out/failed")" >&2
    exit 1
fi
echo "clang-tidy: no findings"
