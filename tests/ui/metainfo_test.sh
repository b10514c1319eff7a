#!/usr/bin/env sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
#
# The AppStream metadata is valid for the software centres and names this version as its latest
# release. Skipped (status 77) where appstreamcli is not installed.
# Usage: metainfo_test.sh METAINFO VERSION
metainfo=$1
version=$2
if ! command -v appstreamcli >/dev/null 2>&1; then
  echo "appstreamcli is not installed (Debian package appstream)"
  exit 77
fi
appstreamcli validate --no-net --pedantic "$metainfo" || exit 1
# The releases are listed newest first.
latest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
if [ "$latest" != "<release version=\"$version\"" ]; then
  echo "FAIL: the latest release is $latest, the project is $version"
  exit 1
fi
