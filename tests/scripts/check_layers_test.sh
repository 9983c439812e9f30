#!/usr/bin/env bash
# The layer check on a small tree under the real layers table: a clean tree passes, and each
# wrong include or link fails with its file and line, while tests/ may include anything.
#   check_layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

for folder in core mail message text platform app tests; do
    mkdir -p "$scratch/$folder"
done
cp "$source_dir/CONTRIBUTING.md" "$scratch/"
printf '#include "core/filter_core.h"\n#include "platform/process_hardening.h"\n' >"$scratch/app/window.cpp"
printf 'target_link_libraries(sealgate_app PUBLIC sealgate_core\n  sealgate_platform Qt6::Widgets)\n' \
    >"$scratch/app/CMakeLists.txt"
printf '#include "mail/pop3_session.h"\n#include "message/message_reading.h"\n' >"$scratch/core/pass.cpp"
printf '#include "app/main_window.h"\n#include "mail/pop3_server.h"\n' >"$scratch/tests/any_test.cpp"

failed=0
expect() { # expect STATUS PATTERN...: the check's exit status and lines it must print
    local status=0 want="$1"
    shift
    out="$(bash "$source_dir/scripts/check_layers.sh" "$scratch" 2>&1)" || status=$?
    if [ "$status" -ne "$want" ]; then
        echo "FAIL: exit $status, expected $want; output:"$'\n'"$out"
        failed=1
    fi
    for pattern in "$@"; do
        if ! grep -qF -- "$pattern" <<<"$out"; then
            echo "FAIL: no line '$pattern' in:"$'\n'"$out"
            failed=1
        fi
    done
}

expect 0
# A wrong include in a source and a header, with spaces after the hash and angle brackets.
printf '// the window\n#include "mail/mailbox_session.h"\n' >>"$scratch/app/window.cpp"
printf '#pragma once\n#  include <message/html_text.h>\n' >"$scratch/app/view.h"
# A link of a layer below the allowed ones, on the continuation line of the call.
printf 'target_link_libraries(sealgate_app PUBLIC sealgate_core\n  sealgate_mail Qt6::Widgets)\n' \
    >"$scratch/app/CMakeLists.txt"
# Upward: the core reaching the window.
printf '#include "app/ui_common.h"\n' >"$scratch/core/up.cpp"
expect 1 "app/window.cpp:4: app/ includes mail/" "app/view.h:2: app/ includes message/" \
    "app/CMakeLists.txt:2: app/ links sealgate_mail" "core/up.cpp:1: core/ includes app/"
if grep -q 'tests/' <<<"$out"; then
    echo "FAIL: tests/ was judged:"$'\n'"$out"
    failed=1
fi
exit "$failed"
