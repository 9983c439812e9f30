#!/bin/sh
# `cmake --install` into a temporary prefix: exactly the files of installed_files.txt, the
# icon's PNGs at their sizes, and a desktop entry and metainfo that the desktop's own
# validators accept.
#   check_install.sh BUILD_DIR
set -eu
build=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d /tmp/sealgate-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

grep -v '^#' "$here/installed_files.txt" | sort >"$prefix.expected"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) >"$prefix.actual"
if ! diff -u "$prefix.expected" "$prefix.actual" >"$prefix.diff"; then
    fail "installed files differ from installed_files.txt (- missing, + unexpected):"
    cat "$prefix.diff" >&2
fi
rm -f "$prefix.expected" "$prefix.actual" "$prefix.diff"

[ -x "$prefix/bin/sealgate" ] || fail "bin/sealgate is not executable"

# The installed program finds its installed translations.
for case in "de:Löscht" "fr:Supprime"; do
    language=${case%%:*}
    word=${case#*:}
    help=$(env -u LC_ALL -u LC_MESSAGES -u SEALGATE_TRANSLATION LANGUAGE="$language" \
        LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen "$prefix/bin/sealgate" --help 2>/dev/null) ||
        fail "sealgate --help failed in $language"
    case $help in
    *"$word"*) ;;
    *) fail "the installed program does not speak $language" ;;
    esac
done

for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/sealgate.png"
    [ -f "$png" ] || continue
    found=$(file -b "$png")
    case "$found" in
    "PNG image data, $size x $size,"*) ;;
    *) fail "${size}x${size} icon is: $found" ;;
    esac
done

desktop="$prefix/share/applications/sealgate.desktop"
if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects sealgate.desktop"
    for line in Exec=sealgate Icon=sealgate "Categories=Network;Email;" "Exec=sealgate --demo"; do
        grep -qx "$line" "$desktop" || fail "sealgate.desktop has no line $line"
    done
fi

metainfo="$prefix/share/metainfo/org.sealgate.Sealgate.metainfo.xml"
if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net "$metainfo" >"$prefix.as" 2>&1 ||
        { fail "appstreamcli validate --no-net rejects the metainfo:"; cat "$prefix.as" >&2; }
    rm -f "$prefix.as"
    grep -q '<launchable type="desktop-id">sealgate.desktop</launchable>' "$metainfo" ||
        fail "the metainfo does not launch sealgate.desktop"
fi

man="$prefix/share/man/man1/sealgate.1.gz"
if [ -f "$man" ]; then
    page=$(gzip -dc "$man")
    for word in '\-\-help' '\-\-version' '\-\-data\-dir' '\-\-demo' stamp.lst sender.lst maillist.lst \
        userinfo.cfg stmpinfo.cfg sig1.txt sig2.txt signatur.txt sealgate.conf filter.log \
        deleted/ restored/ rejected_seen.lst imapstate.cfg imapmoves.txt sealgate.lock '\-\-sign\-in' \
        XDG_CONFIG_HOME SSL_CERT_FILE SSL_CERT_DIR QT_QPA_PLATFORM; do
        printf '%s' "$page" | grep -qF -- "$word" || fail "the man page does not mention $word"
    done
    printf '%s' "$page" | grep -q '@PROJECT_VERSION@' && fail "the man page has no version"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install: all checks passed"
