#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
#
# Builds the Debian package dist/kob_<version>_<arch>.deb with dpkg-buildpackage (its
# dh_auto_test runs the test suite) and checks it with lintian. Installs the packaging tools and
# the build dependencies that are missing first.
#
# The package is built from a copy of the working tree in a temporary folder: the files git
# tracks and the new files it does not ignore, as they are now (so that uncommitted work is
# packed as it will be committed), and none of the build folders (build/, build-*/) that
# .gitignore leaves out.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-missing.sh devscripts debhelper lintian appstream dpkg-dev fakeroot

work=$(mktemp -d "${TMPDIR:-/tmp}/kob-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
source_dir=$work/kob
mkdir "$source_dir"
# A file deleted in the working tree but not yet in git is left out, as it will be.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do
    if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
  done |
  tar --create --no-recursion --null --files-from=- | tar --extract --directory "$source_dir"

cd "$source_dir"
if ! dpkg-checkbuilddeps 2>/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends "$source_dir"
fi

dpkg-buildpackage -us -uc -b -jauto

version=$(dpkg-parsechangelog --show-field Version)
arch=$(dpkg-architecture --query DEB_HOST_ARCH)
deb=kob_${version}_${arch}.deb
mkdir -p "$root/dist"
cp "$work/$deb" "$root/dist/$deb"
echo "built dist/$deb"

# Errors and warnings fail the build; the pedantic infos are shown (the README says why those
# that stay are kept).
lintian --pedantic --display-info --fail-on error,warning "$root/dist/$deb"
