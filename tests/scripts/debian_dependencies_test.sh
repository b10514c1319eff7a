#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
#
# debian/control and scripts/install-deps.sh name the same packages: every build or run
# dependency of the package is installed for a developer, and what the script installs beyond
# them is only what building the package never needs (the compilers' meta-package, the benchmarks,
# the card images of the file-system tests, the display servers and the screen reader's bus of the
# desktop tests, which start them themselves).
# Usage: debian_dependencies_test.sh CONTROL INSTALL_DEPS
set -uo pipefail
control=$1
install_deps=$2
development_only="build-essential libbenchmark-dev dosfstools fusefat exfat-fuse exfatprogs
  xvfb xdotool dbus-daemon dbus-bin at-spi2-core python3-pyatspi qt6-wayland weston"

installed=$(sed -n '/^packages=(/,/^)/p' "$install_deps" | sed -e '1d;$d' -e 's/#.*//' | tr -s ' \t' '\n' |
  grep -v '^"\$@"$' | grep -v '^$' | sort -u)
# The Build-Depends and Depends fields with their continuation lines, one package a line, without
# versions, architectures, build profiles, substitution variables and debhelper.
declared=$(awk '/^(Build-Depends|Depends):/ { on = 1; sub(/^[^:]*:/, ""); print; next }
                /^[^ \t]/ { on = 0 } on { print }' "$control" | tr ',' '\n' |
  sed -e 's/([^)]*)//g' -e 's/\[[^]]*\]//g' -e 's/<[^>]*>//g' -e 's/[[:space:]]//g' |
  grep -v -e '^$' -e '^\${' -e '^debhelper-compat$' | sort -u)
[[ -n $installed && -n $declared ]] || { echo "FAIL: no packages read"; exit 1; }

status=0
for package in $declared; do
  grep -qx -- "$package" <<<"$installed" ||
    { echo "FAIL: $control names $package, which $install_deps does not install"; status=1; }
done
for package in $installed; do
  grep -qx -- "$package" <<<"$declared" && continue
  tr -s " \n" "\n" <<<"$development_only" | grep -qx -- "$package" && continue
  echo "FAIL: $install_deps installs $package, which $control does not name"
  status=1
done
((status == 0)) && echo "debian/control and install-deps.sh agree"
exit $status
