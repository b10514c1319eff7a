#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# Builds libjpeg-turbo and Exiv2 from Debian's own source packages, at the versions the machine
# has installed, with clang, the fuzzer's coverage instrumentation, AddressSanitizer and
# UndefinedBehaviorSanitizer, and installs them into PREFIX: the harnesses of fuzz/ built against
# them see the decoders' branches, and a fault inside a library is caught where it happens. The
# sources come through apt from the machine's own Debian archives, with package lists of this
# script's own (the machine's apt configuration is not touched); a PREFIX already built for these
# versions by this script is kept.
# Usage: scripts/build-fuzz-libraries.sh PREFIX
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
prefix=${1:?usage: scripts/build-fuzz-libraries.sh PREFIX}
mkdir -p "$prefix"
prefix=$(realpath "$prefix")

scripts/install-deps.sh clang libclang-rt-14-dev dpkg-dev libexpat1-dev zlib1g-dev

version_of() { dpkg-query -W -f='${source:Version}' "$1"; }
jpeg_version=$(version_of libjpeg62-turbo-dev)
exiv2_version=$(version_of libexiv2-dev)
# The versions and this script's own text: a change of either builds them again.
stamp="libjpeg-turbo=$jpeg_version exiv2=$exiv2_version $(sha256sum <"$self" | cut -c1-16)"
if [ -f "$prefix/built" ] && [ "$(cat "$prefix/built")" = "$stamp" ]; then
  echo "build-fuzz-libraries: $stamp already in $prefix"
  exit 0
fi

work="$prefix/source"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
# The machine's own Debian archives, asked for their sources: the one-line entries of
# sources.list and the deb822 entries signed by Debian's archive key.
mkdir -p "$work/sources"
if [ -f /etc/apt/sources.list ]; then
  sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' /etc/apt/sources.list >"$work/sources/debian.list"
fi
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /debian-archive-keyring/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$file" \
    >>"$work/sources/debian.sources"
done
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources"
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update -qq
(cd "$work" && apt-get "${apt_options[@]}" source -qq --download-only \
  "libjpeg-turbo=$jpeg_version" "exiv2=$exiv2_version")
# Unpacked with Debian's patches applied, as Debian builds them.
(cd "$work" && dpkg-source -x --no-check ./libjpeg-turbo_*.dsc libjpeg-turbo >/dev/null &&
  dpkg-source -x --no-check ./exiv2_*.dsc exiv2 >/dev/null)

# Line tables are all a sanitizer report needs, and build far faster than full debug data.
flags="-gline-tables-only -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link"
flags+=" -fno-sanitize-recover=all"
common=(-G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include"
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags"
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined")
# The C paths of the decoder (no SIMD): those are the branches a file can steer.
cmake -S "$work/libjpeg-turbo" -B "$work/build-jpeg" "${common[@]}" -DWITH_SIMD=0 \
  -DWITH_TURBOJPEG=0 -DENABLE_STATIC=0 -DWITH_JPEG8=0 >/dev/null
cmake --build "$work/build-jpeg" --target install >/dev/null
cmake -S "$work/exiv2" -B "$work/build-exiv2" "${common[@]}" -DBUILD_SHARED_LIBS=ON \
  -DEXIV2_ENABLE_XMP=ON -DEXIV2_ENABLE_PNG=OFF -DEXIV2_ENABLE_NLS=OFF \
  -DEXIV2_ENABLE_WEBREADY=OFF -DEXIV2_ENABLE_CURL=OFF -DEXIV2_BUILD_SAMPLES=OFF \
  -DEXIV2_BUILD_EXIV2_COMMAND=OFF -DEXIV2_BUILD_UNIT_TESTS=OFF -DEXIV2_BUILD_DOC=OFF \
  -DEXIV2_ENABLE_INIH=OFF >/dev/null
cmake --build "$work/build-exiv2" --target install >/dev/null
rm -rf "$work"
echo "$stamp" >"$prefix/built"
echo "build-fuzz-libraries: $stamp built into $prefix"
