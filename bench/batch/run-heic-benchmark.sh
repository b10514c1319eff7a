#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# kob-batch beside libvips' vipsthumbnail on the same distinct HEIC pictures of 4032 x 3024, the
# size of a 12-megapixel phone's: to 800 wide, kob-batch with gamma 1.20,1.00,0.95, saturation 1.50
# and its default quality 75, vipsthumbnail only reducing, at quality 75. Both read HEIC through
# Debian's libheif and libde265; each on one thread. Skips when vipsthumbnail is missing.
# Usage: bench/batch/run-heic-benchmark.sh [pictures] [runs]   (default 20 and 5; build folder:
# $KOB_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
count=${1:-20}
runs=${2:-5}
build_dir=${KOB_BUILD_DIR:-build}
work=${KOB_BENCH_DIR:-${TMPDIR:-/tmp}/kob-heic-bench}

bench/batch/setup.sh || true
if ! command -v vipsthumbnail >/dev/null || ! command -v vips >/dev/null; then
  echo "vipsthumbnail is missing (Debian's libvips-tools): the HEIC benchmark is skipped"
  exit 0
fi

# shellcheck source=bench/batch/timing.sh
source "$root/bench/batch/timing.sh"
kob=$(built_program kob-batch cli/kob-batch)

# The pictures: the 4000 x 3000 mosaic of the photograph mirrored out to 8000 x 6000, each picture a
# different 4032 x 3024 window of it, some mirrored or turned upside down, with a slightly
# different brightness, encoded by libheif's x265 encoder through libvips (8 bits, quality 90).
pictures="$work/pictures"
if [ "$(find "$pictures" -name 'IMG_*.HEIC' 2>/dev/null | wc -l)" -ne "$count" ]; then
  rm -rf "$pictures"
  mkdir -p "$pictures"
  tile="$work/tile-8000x6000.ppm"
  mirrored_tile "$tile"
  for i in $(seq 0 $((count - 1))); do
    mirror=()
    [ $((i % 2)) -eq 1 ] && mirror+=(-flop)
    [ $((i % 4)) -ge 2 ] && mirror+=(-flip)
    convert "$tile" -crop "4032x3024+$((i * 773 % 3968))+$((i * 511 % 2976))" +repage \
      "${mirror[@]}" -modulate "$((96 + i % 9)),100,100" "$work/window.ppm"
    vips heifsave "$work/window.ppm" "$pictures/$(printf 'IMG_%04d.HEIC' "$i")" --Q 90 \
      --bitdepth 8 --compression hevc
  done
  rm -f "$tile" "$work/window.ppm"
fi

profile="$work/kob.ini"
: >"$profile"

kob_run="$kob --jobs 1 -g 1.20,1.00,0.95 -s 1.50 -r 800x600 --max-pixels 12192768 \
-i $pictures -o $work/out --quiet --profile $profile"
vips_run="VIPS_CONCURRENCY=1 vipsthumbnail --size 800 $pictures/*.HEIC -o '$work/out/%s.jpg[Q=75]'"
fresh_output="rm -rf $work/out && mkdir -p $work/out"

per_picture() { awk -v s="$1" -v n="$count" 'BEGIN { printf "%.1f", s * 1000 / n }'; }

check_output kob-batch "$kob_run"
check_output vipsthumbnail "$vips_run"

# In turn, a run of each after the other, so that the ratio holds on a machine whose speed drifts.
mapfile -t times < <(measure_together "$kob_run" "$vips_run")
row() { printf '%-48s %s\n' "$1" "$2"; }
echo "$count HEIC pictures of 4032 x 3024 to 800 wide; kob-batch with gamma 1.20,1.00,0.95, saturation 1.50"
echo "$(nproc) processors; median of $runs runs taken in turn; vips $(vipsthumbnail --vips-version | sed 's/^libvips //')"
echo
row "" "ms per picture"
row "kob-batch --jobs 1" "$(per_picture "${times[0]}")"
row "vipsthumbnail, VIPS_CONCURRENCY=1" "$(per_picture "${times[1]}")"
echo
row "kob-batch --jobs 1 / vipsthumbnail one thread" "$(ratio "${times[0]}" "${times[1]}")  (target at most 1)"
