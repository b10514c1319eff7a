#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# Installs the Debian packages the build and the tests need, only those still missing.
# Usage: scripts/install-deps.sh [extra packages...]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  qt6-l10n-tools qt6-tools-dev
  libjpeg62-turbo-dev
  libexiv2-dev
  libheif-dev libavcodec-dev liblcms2-dev
  libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic
  dosfstools fusefat exfat-fuse exfatprogs appstream
  libimage-exiftool-perl
  # The window's desktop tests: a screen reader's bus, an X server, Wayland's weston.
  xvfb xdotool dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  qt6-wayland weston
  "$@"
)

exec "$(dirname "$0")/install-missing.sh" "${packages[@]}"
