#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
#
# Installs what is missing, builds the two programs (not the tests and benchmarks) and starts the
# window. On a first start, with no card under /media/<user> and no profile yet, the window
# opens on a demo card: copies of the sample photographs in a temporary folder, the output into
# another, and the profile in a temporary XDG_CONFIG_HOME, so that the user's own profile and
# files are never touched. Otherwise it starts as installed users start it.
# Usage: scripts/run.sh [kob's arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${KOB_BUILD_DIR:-build}
scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target kob kob-batch

# A card as the window finds one: a picture in a camera's folder (three digits, then five letters,
# digits or underscores) of the DCIM folder of a volume under /media/<user>, names in any case
# ("[d]cim" is a pattern, so that nocaseglob applies to it: a plain name is not matched at all).
card_present() {
  local user pictures dcf='[0-9][0-9][0-9][a-z0-9_][a-z0-9_][a-z0-9_][a-z0-9_][a-z0-9_]'
  user=$(id -un)
  # shellcheck disable=SC2086  # $dcf is a pattern, to be expanded
  pictures=$(shopt -s nullglob nocaseglob; printf '%s\n' /media/"$user"/*/[d]cim/$dcf/*.jpg)
  [ -n "$pictures" ]
}

# As the program finds it: XDG_CONFIG_HOME counts only as an absolute path.
config_home=${XDG_CONFIG_HOME:-}
[[ $config_home == /* ]] || config_home=$HOME/.config
profile=$config_home/kob.ini
if card_present || [ -e "$profile" ]; then
  exec "$build_dir/ui/kob" "$@"
fi

demo=$(mktemp -d "${TMPDIR:-/tmp}/kob-demo.XXXXXX")
trap 'rm -rf "$demo"' EXIT
card=$demo/card/DCIM/100KOB
mkdir -p "$card" "$demo/converted" "$demo/config"
# A copy's date is its creation time, today; -p keeps the photograph's file time, which the new
# files take, as from a card.
cp -p tests/data/photos/photo-1024x768.jpg "$card/KOB_0001.jpg"
n=2
for sample in valid_baseline_420_640x480 valid_portrait_480x640 valid_progressive valid_greyscale; do
  cp -p "tests/data/corpus/$sample.jpg" "$card/$(printf 'KOB_%04d.jpg' "$n")"
  n=$((n + 1))
done
cat >"$demo/config/kob.ini" <<INI
[Folder]
Input=$card
Output=$demo/converted
INI

cat <<TEXT
No card under /media/$(id -un) and no profile ($profile) yet: KOB starts on a demo card.
  pictures:  $card (copies of the sample photographs)
  output:    $demo/converted
  profile:   $demo/config/kob.ini
All three are removed when the window closes; your own profile and files are not touched.
To start it on a real card (the card in its reader, under /media/$(id -un)) with your own profile:
  $root/$build_dir/ui/kob
TEXT
# The demo folders go only after the window has closed and saved its profile: a signal to this
# script is passed on to the window, and the script waits for it to end.
XDG_CONFIG_HOME=$demo/config "$build_dir/ui/kob" "$@" &
kob_pid=$!
trap 'kill -TERM "$kob_pid" 2>/dev/null || true' INT TERM HUP
status=0
while kill -0 "$kob_pid" 2>/dev/null; do
  status=0
  wait "$kob_pid" || status=$?
done
exit "$status"
