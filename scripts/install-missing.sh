#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# Installs the named Debian packages that are not installed yet (sudo when not root).
# Usage: scripts/install-missing.sh PACKAGE...
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || {
    echo "install-missing: installing ${missing[*]} needs root, and sudo is not installed" >&2
    exit 1
  }
  as_root=(sudo)
fi
# sudo clears the environment: the front end is set on the far side of it.
as_root+=(env DEBIAN_FRONTEND=noninteractive)
# Another program may hold the package manager's lock (unattended upgrades on a desktop): apt
# waits for it rather than failing at once.
lock_wait_seconds=300
apt_options=(-o "DPkg::Lock::Timeout=$lock_wait_seconds")
lock_held() {
  lslocks -n -o PATH 2>/dev/null |
    grep -qxE '/var/lib/dpkg/lock(-frontend)?|/var/lib/apt/lists/lock'
}
if lock_held; then
  echo "install-missing: another program holds the package manager's lock;" \
    "waiting up to $((lock_wait_seconds / 60)) minutes for it"
fi
"${as_root[@]}" apt-get "${apt_options[@]}" update -qq
"${as_root[@]}" apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}"
