#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# Takes docs/screenshot.png (Japanese, LANG=ja_JP.UTF-8) and docs/screenshot-en.png (English,
# LANG=en_US.UTF-8) of the real window under Xvfb: a card of test pictures and a profile pointing
# at it, in a temporary home, with the real fonts. Needs xvfb, xauth, x11-utils and imagemagick; a window
# manager (openbox) is used when present, so that the caption shows.
# Usage: scripts/screenshot.sh [build directory]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${KOB_BUILD_DIR:-build}}
kob="$build/ui/kob"
[ -x "$kob" ] || { echo "build $kob first" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/card/DCIM" "$home/out" "$home/.config"
card="$home/card/DCIM"
n=1
for picture in tests/data/photos/photo-1024x768.jpg tests/data/corpus/valid_baseline_420_640x480.jpg \
               tests/data/corpus/valid_portrait_480x640.jpg tests/data/corpus/valid_progressive.jpg \
               tests/data/corpus/valid_restart_markers.jpg tests/data/corpus/valid_baseline_444.jpg; do
  cp "$picture" "$card/$(printf 'PIC%05d.JPG' "$n")"
  n=$((n + 1))
  sleep 1  # distinct creation times
done
cat >"$home/kob.ini" <<INI
[Folder]
Input=$card
Output=$home/out
Prefix=YYMMDD-###
[Options]
DoGamma=1
Gamma_R=14
Gamma_G=16
Gamma_B=17
DoSaido=1
Saido=11
DoResize=1
Resize=1
[Position]
MainFrame=20 20 567 440
INI

# The window in the language that lang gives it, into the picture file.
shoot() {
  local lang=$1 picture=$2
  cp "$home/kob.ini" "$home/.config/kob.ini"  # each window starts from the same profile
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" HOME="$home" \
    XDG_CONFIG_HOME="$home/.config" xvfb-run -a -s "-screen 0 640x520x24 -dpi 96" bash -c '
    if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & sleep 1; fi
    "$0" & pid=$!
    sleep 3
    # The window with its frame, at the form'"'"'s one size whatever the profile asks.
    id=$(xwininfo -root -tree | awk '"'"'/ZAV/ { print $1; exit }'"'"')
    import -window "$id" -frame "$1"
    kill "$pid"
  ' "$kob" "$PWD/$picture"
  echo "$picture"
}

shoot ja_JP.UTF-8 docs/screenshot.png
shoot en_US.UTF-8 docs/screenshot-en.png
