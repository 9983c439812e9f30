#!/usr/bin/env bash
# Installs the Debian packages of the given lists (names in scripts/, e.g. packages-run.txt)
# that are missing, through sudo when not root.
#   deps.sh [--no-update] LIST...
#
# Debian's Dovecot packages enable and start a system POP3 service. The tests run a private
# Dovecot of their own, so when this script is the one that installs Dovecot, the system
# service is kept from starting and left disabled. A Dovecot that was installed before is
# left as it was.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

update=1
if [ "${1:-}" = "--no-update" ]; then
    update=0
    shift
fi
if [ $# -eq 0 ]; then
    echo "usage: deps.sh [--no-update] LIST..." >&2
    exit 2
fi

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for list in "$@"; do
    while read -r p; do
        if ! is_installed "$p" && [[ ! " ${missing[*]} " == *" $p "* ]]; then
            missing+=("$p")
        fi
    done < <(grep -v '^\s*#' "$here/$list" | grep -v '^\s*$')
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

new_dovecot=0
if [[ " ${missing[*]} " == *" dovecot"* ]] && ! is_installed dovecot-core; then
    new_dovecot=1
fi
policy=/usr/sbin/policy-rc.d
own_policy=0
if [ "$new_dovecot" -eq 1 ] && [ ! -e "$policy" ]; then
    # Exit code 101 tells invoke-rc.d and deb-systemd-invoke not to start any service.
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    own_policy=1
fi
remove_policy() {
    if [ "$own_policy" -eq 1 ]; then $sudo rm -f "$policy"; fi
}
trap remove_policy EXIT

echo "Installing: ${missing[*]}"
if [ "$update" -eq 1 ]; then
    $sudo apt-get update
fi
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"

if [ "$new_dovecot" -eq 1 ]; then
    if command -v systemctl >/dev/null 2>&1; then
        if [ -d /run/systemd/system ]; then
            $sudo systemctl disable --now dovecot.service dovecot.socket >/dev/null 2>&1 || true
        else
            $sudo systemctl --root=/ disable dovecot.service dovecot.socket >/dev/null 2>&1 || true
        fi
    fi
    if [ -x /etc/init.d/dovecot ] && command -v update-rc.d >/dev/null 2>&1; then
        $sudo update-rc.d dovecot disable >/dev/null 2>&1 || true
    fi
    echo "Dovecot installed for the tests; its system service is disabled and not running."
fi
