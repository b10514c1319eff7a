#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# kob-batch beside libvips' vipsthumbnail and a bare reduced-scale decode (djpeg -scale 1/4) on the
# same distinct 6000 x 4000 pictures, as a camera of today takes them: to 800 wide, gamma
# 1.20,1.00,0.95, saturation 1.50, quality 75 (vipsthumbnail only reduces, at quality 75).
# Usage: bench/batch/run-large-benchmark.sh [pictures] [runs]   (default 10 and 10; build folder:
# $KOB_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
count=${1:-10}
runs=${2:-10}
build_dir=${KOB_BUILD_DIR:-build}
work=${KOB_BENCH_DIR:-${TMPDIR:-/tmp}/kob-large-bench}
processors=$(nproc)

bench/batch/setup.sh

# shellcheck source=bench/batch/timing.sh
source "$root/bench/batch/timing.sh"
use_this_kob_batch

pictures="$work/pictures"
make_large_pictures "$pictures" "$count"

# An empty profile: the options give everything.
profile="$work/kob.ini"
: >"$profile"

kob_run() {
  echo "$kob --jobs $1 -g 1.20,1.00,0.95 -s 1.50 -r 800x600 -q 75 --max-pixels 2000000 \
-i $pictures -o $work/out --quiet --profile $profile"
}
vips_run() {
  echo "${1:-}vipsthumbnail --size 800 $pictures/*.JPG -o '$work/out/%s.jpg[Q=75]'"
}
fresh_output="rm -rf $work/out && mkdir -p $work/out"


per_picture() { awk -v s="$1" -v n="$count" 'BEGIN { printf "%.1f", s * 1000 / n }'; }

decode=$(measure "for f in $pictures/*.JPG; do djpeg -scale 1/4 -outfile /dev/null \"\$f\"; done")
kob_one=$(measure "$(kob_run 1)")
kob_all=$(measure "$(kob_run "$processors")")
vips_one=$(measure "$(vips_run "VIPS_CONCURRENCY=1 ")")
vips_all=$(measure "$(vips_run)")

check_output kob-batch "$(kob_run "$processors")"
check_output vipsthumbnail "$(vips_run)"

timer=$(command -v hyperfine >/dev/null && echo "hyperfine, mean of $runs runs" || echo "median of $runs runs")
row() { printf '%-58s %s\n' "$1" "$2"; }
echo "$count pictures of 6000 x 4000 to 800 wide; kob-batch with gamma 1.20,1.00,0.95, saturation 1.50, quality 75"
echo "$processors processors; $timer; vips $(vipsthumbnail --vips-version | sed 's/^libvips //')"
echo
row "" "ms per picture"
row "bare decode at 1/4 (djpeg -scale 1/4, one process each)" "$(per_picture "$decode")"
row "kob-batch --jobs 1" "$(per_picture "$kob_one")"
row "kob-batch --jobs $processors" "$(per_picture "$kob_all")"
row "vipsthumbnail, VIPS_CONCURRENCY=1" "$(per_picture "$vips_one")"
row "vipsthumbnail, its own threads" "$(per_picture "$vips_all")"
echo
row "kob-batch --jobs 1 / bare decode" "$(ratio "$kob_one" "$decode")"
row "kob-batch --jobs 1 / vipsthumbnail one thread" "$(ratio "$kob_one" "$vips_one")  (target at most 1)"
row "kob-batch --jobs $processors / vipsthumbnail its own threads" "$(ratio "$kob_all" "$vips_all")"
