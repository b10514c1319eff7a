#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# kob-batch beside a bare decode (djpeg), the floor (floor_bench: libjpeg-turbo's decode and a
# 320 x 240 encode in one process) and ImageMagick's mogrify doing the same work on the same
# 50 distinct 1024 x 768 pictures: 320 x 240, gamma 1.20,1.00,0.95, saturation 1.50, quality 75.
# Usage: bench/batch/run-benchmark.sh [runs]   (build folder: $KOB_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-10}
build_dir=${KOB_BUILD_DIR:-build}
work=${KOB_BENCH_DIR:-${TMPDIR:-/tmp}/kob-batch-bench}
processors=$(nproc)

bench/batch/setup.sh

# shellcheck source=bench/batch/timing.sh
source "$root/bench/batch/timing.sh"
use_this_kob_batch
floor=$(built_program floor_bench bench/batch/floor_bench)

pictures="$work/pictures"
make_pictures "$pictures" 50
count=$(find "$pictures" -name 'PIC*.JPG' | wc -l)

# The profile of the benchmark: only the capacity; the options give the rest.
profile="$work/kob.ini"
printf '[Options]\nMaxPixel=786432\n' >"$profile"

kob_run() {
  echo "$kob --quiet --profile $profile -i $pictures -o $work/out -p '###' \
-g 1.20,1.00,0.95 -s 1.50 -r 320x240 -q 75 --jobs $1"
}
mogrify_run() {
  echo "${1:-}mogrify ${2:-}-path $work/out -gamma 1.20,1.00,0.95 -modulate 100,150,100 -resize 320x240 \
-quality 75 $pictures/*.JPG"
}
fresh_output="rm -rf $work/out && mkdir -p $work/out"


per_picture() { awk -v s="$1" -v n="$count" 'BEGIN { printf "%.2f", s * 1000 / n }'; }

# The three figures the ratios compare are taken in turn, a run of each after the other.
{
  read -r decode
  read -r floor_one
  read -r kob_one
} < <(measure_together "for f in $pictures/*.JPG; do djpeg -outfile /dev/null \"\$f\"; done" \
  "$floor $pictures $work/out" "$(kob_run 1)")
kob_all=$(measure "$(kob_run "$processors")")
magick_one=$(measure "$(mogrify_run "MAGICK_THREAD_LIMIT=1 " "-limit thread 1 ")")
magick_all=$(measure "$(mogrify_run)")

# What kob-batch wrote is checked once: one 320 x 240 file per picture.
bash -c "$fresh_output"
bash -c "$(kob_run "$processors")" >/dev/null
written=$(find "$work/out" -name '*.jpg' | wc -l)
size=$(identify -format '%wx%h\n' "$work/out/001.jpg")
[ "$written" -eq "$count" ] && [ "$size" = 320x240 ] || {
  echo "kob-batch wrote $written files of $size; expected $count of 320x240" >&2
  exit 1
}

timer=$(command -v hyperfine >/dev/null && echo "mogrify and --jobs $processors: hyperfine, mean of $runs runs" || echo "median of $runs runs")
timer="decode, floor and --jobs 1: medians of $runs runs taken in turn; $timer"
row() { printf '%-44s %s\n' "$1" "$2"; }
echo "$count pictures of 1024 x 768 to 320 x 240, gamma 1.20,1.00,0.95, saturation 1.50, quality 75"
echo "$processors processors; $timer"
echo
row "" "ms per picture"
row "bare decode (djpeg, one process each)" "$(per_picture "$decode")"
row "floor (libjpeg-turbo decode + encode)" "$(per_picture "$floor_one")"
row "kob-batch --jobs 1" "$(per_picture "$kob_one")"
row "kob-batch --jobs $processors" "$(per_picture "$kob_all")"
row "mogrify, one thread" "$(per_picture "$magick_one")"
row "mogrify, its own threads" "$(per_picture "$magick_all")"
echo
row "kob-batch --jobs 1 / bare decode" "$(ratio "$kob_one" "$decode")  (target at most 2.5)"
row "kob-batch --jobs 1 / floor" "$(ratio "$kob_one" "$floor_one")  (target at most 1.5)"
row "mogrify one thread / kob-batch --jobs 1" "$(ratio "$magick_one" "$kob_one")  (target at least 5)"
row "mogrify threads / kob-batch --jobs $processors" "$(ratio "$magick_all" "$kob_all")  (target at least 10)"
