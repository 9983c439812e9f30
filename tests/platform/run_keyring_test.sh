#!/bin/sh
# Runs the keyring test against a real Secret Service: gnome-keyring in a private session
# bus, with a throwaway keyring under a temporary HOME, so the user's own keyring is never
# touched and nothing has to be started by hand.
#   run_keyring_test.sh TEST_EXECUTABLE [gtest arguments...]
set -eu

exe=$1
shift

for tool in dbus-run-session gnome-keyring-daemon timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "run_keyring_test.sh: $tool is missing (packages dbus, gnome-keyring, coreutils)" >&2
        exit 1
    fi
done

T=$(mktemp -d /tmp/sealgate-keyring-XXXXXX)
trap 'rm -rf "$T"' EXIT
trap 'exit 130' INT TERM
export T exe

# No X display: nothing may try to put up an unlock prompt and wait for it.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# The daemon ends with the bus, and the bus with the test; timeout guards against a hang.
timeout -k 5 100 dbus-run-session -- sh -c '
    set -eu
    export HOME="$T/home" XDG_DATA_HOME="$T/home/data" XDG_CONFIG_HOME="$T/home/config"
    export XDG_RUNTIME_DIR="$T/run" XDG_CACHE_HOME="$T/home/cache"
    mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf %s throwaway-keyring-pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    SEALGATE_PRIVATE_KEYRING=1 exec "$exe" "$@"
' sh "$@"
