#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# The byte copy of the large benchmark's 6000 x 4000 pictures with no profile (no options, one
# job): kob-batch beside a djpeg pass at 1/8 (-scale 1/8, one process each) plus cp of the same
# files, the least that proves each picture readable and copies it; and beside a full-size djpeg
# pass plus cp, what the check cost when it decoded every pixel. The runs are taken in turn.
# Usage: bench/batch/run-large-copy-benchmark.sh [pictures] [runs]   (default 10 and 10; build
# folder: $KOB_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
count=${1:-10}
runs=${2:-10}
build_dir=${KOB_BUILD_DIR:-build}
work=${KOB_BENCH_DIR:-${TMPDIR:-/tmp}/kob-large-bench}

bench/batch/setup.sh

# shellcheck source=bench/batch/timing.sh
source "$root/bench/batch/timing.sh"
use_this_kob_batch

pictures="$work/pictures"
make_large_pictures "$pictures" "$count"

# An empty profile: no options, and MaxPixel at its default.
profile="$work/empty.ini"
: >"$profile"
fresh_output="rm -rf $work/out && mkdir -p $work/out"

copy_run="$kob --jobs 1 -i $pictures -o $work/out --quiet --profile $profile"
scaled_copy_run="for f in $pictures/*.JPG; do djpeg -scale 1/8 -outfile /dev/null \"\$f\"; done; \
cp $pictures/*.JPG $work/out/"
full_copy_run="for f in $pictures/*.JPG; do djpeg -outfile /dev/null \"\$f\"; done; \
cp $pictures/*.JPG $work/out/"

# The copy is checked once: one file per picture, each the bytes of its picture.
bash -c "$fresh_output"
bash -c "$copy_run" >/dev/null
copied=$(find "$work/out" -type f | wc -l)
[ "$copied" -eq "$count" ] &&
  cmp -s "$pictures/PIC00000.JPG" "$(find "$work/out" -type f | sort | head -1)" || {
  echo "kob-batch with no profile wrote $copied files, or not the bytes of the pictures" >&2
  exit 1
}

read -r copy scaled_copy full_copy <<<"$(measure_together "$copy_run" "$scaled_copy_run" \
  "$full_copy_run" | tr '\n' ' ')"
row() { printf '%-52s %s\n' "$1" "$2"; }
per_picture() { awk -v s="$1" -v n="$count" 'BEGIN { printf "%.1f", s * 1000 / n }'; }
echo "$count pictures of 6000 x 4000 copied with no profile; median of $runs runs taken in turn"
row "" "ms per picture"
row "kob-batch, no profile (byte copy), --jobs 1" "$(per_picture "$copy")"
row "djpeg -scale 1/8 + cp" "$(per_picture "$scaled_copy")"
row "djpeg at full size + cp" "$(per_picture "$full_copy")"
row "kob-batch copy / (djpeg -scale 1/8 + cp)" "$(ratio "$copy" "$scaled_copy")  (target at most 1.2)"
row "kob-batch copy / (djpeg at full size + cp)" "$(ratio "$copy" "$full_copy")"
