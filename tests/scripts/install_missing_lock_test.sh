#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
#
# scripts/install-missing.sh while another program holds dpkg's lock, as unattended upgrades do:
# it says that it waits, waits, and goes on once the lock is free (here to apt's refusal of a
# package that does not exist) instead of failing at once with "Could not get lock".
# Usage: install_missing_lock_test.sh INSTALL_MISSING
set -uo pipefail
install_missing=$(realpath "$1")
skip=77
[ "$(id -u)" -eq 0 ] || { echo "SKIP: taking dpkg's lock needs root"; exit $skip; }
command -v python3 >/dev/null || { echo "SKIP: no python3 to hold the lock"; exit $skip; }
command -v lslocks >/dev/null || { echo "SKIP: no lslocks"; exit $skip; }

work=$(mktemp -d)
trap 'touch "$work/release"; wait; rm -rf "$work"' EXIT
# dpkg and apt lock with fcntl (POSIX) locks, which flock(1) does not see: python's lockf takes one.
python3 - "$work/release" <<'PY' &
import fcntl, os, sys, time
lock = open("/var/lib/dpkg/lock-frontend", "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[1] + ".held", "w").close()
for _ in range(600):
    if os.path.exists(sys.argv[1]):
        break
    time.sleep(0.1)
PY
for _ in $(seq 100); do [ -e "$work/release.held" ] && break; sleep 0.1; done
[ -e "$work/release.held" ] || { echo "FAIL: the lock could not be taken"; exit 1; }

"$install_missing" kob-no-such-package-for-the-lock-test >"$work/log" 2>&1 &
script=$!
said=no
for _ in $(seq 300); do
  if grep -q "waiting up to 5 minutes" "$work/log"; then said=yes; break; fi
  kill -0 $script 2>/dev/null || break
  sleep 0.1
done
if [ $said = no ]; then
  wait $script
  echo "FAIL: install-missing.sh did not say that it waits for the lock:"
  cat "$work/log"
  exit 1
fi
# It must still be waiting a moment later, not have given up.
sleep 2
kill -0 $script 2>/dev/null || { echo "FAIL: it did not wait:"; cat "$work/log"; exit 1; }
touch "$work/release"
wait $script
if grep -q "Could not get lock" "$work/log" || ! grep -q "Unable to locate package" "$work/log"; then
  echo "FAIL: after the lock was freed, apt did not go on:"
  cat "$work/log"
  exit 1
fi
echo "PASS"
