#!/usr/bin/env bash
# Installs what building and testing needs, builds everything with warnings as errors and
# runs every test. Works as root and as a normal user; the tests start their own servers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SEALGATE_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh" ${SEALGATE_NO_APT_UPDATE:+--no-update} packages-run.txt packages-test.txt
# Tests and benchmarks named on: run.sh may have left the same build directory without them.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DSEALGATE_BUILD_APP=ON -DSEALGATE_BUILD_TESTS=ON -DSEALGATE_BUILD_BENCH=ON
cmake --build "$build" -j"$(nproc)"
jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs"
