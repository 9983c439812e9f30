#!/usr/bin/env bash
# Installs what building and running needs (no mail server), builds the program and starts
# it; arguments go to the program (e.g. --data-dir DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SEALGATE_BUILD_DIR:-$root/build}"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: Sealgate is a desktop program and needs a graphical session" \
        "(neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    exit 1
fi
"$root/scripts/deps.sh" packages-run.txt
# Only the program: the tests and benchmarks need packages that running does not.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEALGATE_BUILD_TESTS=OFF \
    -DSEALGATE_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)" --target sealgate
exec "$build/app/sealgate" "$@"
