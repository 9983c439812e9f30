#!/bin/sh
# Runs the keyring test against a real Secret Service: gnome-keyring in a private session
# bus, with a throwaway keyring under a temporary HOME, so the user's own keyring is never
# touched and nothing has to be started by hand.
#   run_keyring_test.sh TEST_EXECUTABLE [gtest arguments...]
#
# Deterministic by construction: the bus has no service directory of the system's, so it
# activates nothing (no second keyring daemon, no prompter); every directory the daemon and
# the test use lies inside the temporary directory; and the test starts only once the
# daemon has unlocked its login collection and made it the default one.
set -eu

exe=$1
shift

for tool in dbus-run-session dbus-send gnome-keyring-daemon timeout; do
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
export HOME="$T/home" XDG_DATA_HOME="$T/home/data" XDG_CONFIG_HOME="$T/home/config"
export XDG_CACHE_HOME="$T/home/cache" XDG_RUNTIME_DIR="$T/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$T/services"
chmod 700 "$XDG_RUNTIME_DIR"

cat >"$T/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$XDG_RUNTIME_DIR</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$T/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

# The daemon ends with the bus, and the bus with the test; timeout guards against a hang.
timeout -k 5 100 dbus-run-session --config-file="$T/bus.conf" -- sh -c '
    set -eu
    printf %s throwaway-keyring-pw |
        gnome-keyring-daemon --foreground --unlock --components=secrets \
            --control-directory="$XDG_RUNTIME_DIR/keyring" >"$T/daemon.log" 2>&1 &
    daemon=$!

    # The default alias names the login collection once the daemon has created and
    # unlocked it; a store before that fails with "Object does not exist".
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.secrets \
            /org/freedesktop/secrets org.freedesktop.Secret.Service.ReadAlias \
            string:default 2>/dev/null | grep -q "/org/freedesktop/secrets/collection/login"; do
        tries=$((tries + 1))
        if [ "$tries" -ge 400 ] || ! kill -0 "$daemon" 2>/dev/null; then
            echo "run_keyring_test.sh: the keyring daemon did not open its login collection" >&2
            cat "$T/daemon.log" >&2
            exit 1
        fi
        sleep 0.05
    done

    status=0
    SEALGATE_PRIVATE_KEYRING=1 "$exe" "$@" || status=$?
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
    exit "$status"
' sh "$@"
