#!/bin/sh
# The Debian package as `cpack -G DEB` builds it: its file name, control fields, its
# dependencies (the libraries the program links, nothing only the tests need), exactly
# the files of installed_files.txt under /usr, and no error or warning from lintian.
#   check_deb.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d /tmp/sealgate-deb-XXXXXX)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; exit 1; }

arch=$(dpkg --print-architecture)
deb="$out/sealgate_${version}_${arch}.deb"
if [ ! -f "$deb" ]; then
    echo "FAIL: no $(basename "$deb"); cpack made: $(cd "$out" && ls ./*.deb 2>/dev/null)" >&2
    exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
check_field() {
    [ "$(field "$1")" = "$2" ] || fail "$1 is '$(field "$1")', expected '$2'"
}
check_field Package sealgate
check_field Version "$version"
check_field Architecture "$arch"
check_field Section mail
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"

# One dependency name a line, without versions and alternatives' bars.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$' || true)
has_dep() { printf '%s\n' "$depends" | grep -qx "$1"; }

# The libraries of the packaged program and the packages that must carry them.
dpkg-deb -x "$deb" "$out/root"
needed=$(readelf -d "$out/root/usr/bin/sealgate" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
for row in libQt6Widgets.so.6:libqt6widgets6 libsecret-1.so.0:libsecret-1-0 libssl.so.3:libssl3 \
    libgmime-3.0.so.0:libgmime-3.0-0; do
    library=${row%%:*}
    package=${row#*:}
    if printf '%s\n' "$needed" | grep -qx "$library"; then
        has_dep "$package" || fail "links $library but Depends lacks $package: $(field Depends)"
    elif [ "$library" != libssl.so.3 ]; then # libssl only where the program speaks TLS
        fail "the packaged program does not link $library"
    fi
done
for package in $depends; do
    case "$package" in
    dovecot* | libgtest* | libgmock* | googletest | xvfb | trayer | xdotool | openbox | \
        netcat* | dbus-x11 | librsvg2-bin | desktop-file-utils | appstream | clang-format*)
        fail "Depends names $package, which only building or testing needs" ;;
    esac
done

grep -v '^#' "$here/installed_files.txt" | sed 's|^|usr/|' | sort >"$out/expected"
dpkg-deb -c "$deb" | grep -v '^d' | sed 's|.* \./||' | sort >"$out/actual"
if ! diff -u "$out/expected" "$out/actual" >"$out/diff"; then
    fail "packaged files differ from installed_files.txt (- missing, + unexpected):"
    cat "$out/diff" >&2
fi

# lintian at its default level; its note that it would rather not run as root is no finding.
# Its scratch files go into this test's directory, which goes at the end.
if command -v lintian >/dev/null 2>&1; then
    if ! TMPDIR="$out" lintian --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1; then
        fail "lintian reports:"
        grep -v 'running with root privileges' "$out/lintian.log" >&2
    fi
else
    fail "lintian is not installed (it is in scripts/packages-test.txt)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "deb: $(basename "$deb"), Depends: $(field Depends)"
