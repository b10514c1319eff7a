#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# kob-batch --jobs 1 of this build beside another build of it (BASELINE, a kob-batch program) and
# the floor program, timed in turn, a run of each after the other (medians), on the sets of the
# batch benchmarks: 50 distinct 1024 x 768 pictures to 320 x 240 and to 800 x 600, and 20 distinct
# 4032 x 3024 pictures to 800 x 600, stored upright and, the same pictures, with EXIF Orientation 6
# (to 600 x 800). Gamma 1.20,1.00,0.95, saturation 1.50, quality 75. Prints each time and the
# ratios: this build / baseline, and for the large sets turned / upright.
# Usage: bench/batch/run-pairs-benchmark.sh BASELINE [runs]   (build folder: $KOB_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
baseline=$(realpath "${1:?usage: bench/batch/run-pairs-benchmark.sh BASELINE [runs]}")
if [ ! -f "$baseline" ] || [ ! -x "$baseline" ]; then
  echo "run-pairs-benchmark: the baseline $baseline is not a kob-batch program" >&2
  exit 2
fi
runs=${2:-10}
build_dir=${KOB_BUILD_DIR:-build}
work=${KOB_BENCH_DIR:-${TMPDIR:-/tmp}/kob-pairs-bench}

bench/batch/setup.sh

# shellcheck source=bench/batch/timing.sh
source "$root/bench/batch/timing.sh"
use_this_kob_batch
floor=$(built_program floor_bench bench/batch/floor_bench)

make_pictures "$work/pictures" 50
upright="$work/upright"
turned="$work/turned"
make_upright_and_turned_pictures "$upright" "$turned" 20
printf '[Options]\nMaxPixel=3000000\n' >"$work/kob.ini"
fresh_output="rm -rf $work/out && mkdir -p $work/out"

run() {  # run PROGRAM INPUT SIZE
  echo "$1 --quiet --profile $work/kob.ini -i $2 -o $work/out -p '###' -g 1.20,1.00,0.95 -s 1.50 \
-r $3 -q 75 --jobs 1"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

for size in 320x240 800x600; do
  { read -r f; read -r b; read -r k; } < <(measure_together "$floor $work/pictures $work/out" \
    "$(run "$baseline" "$work/pictures" "$size")" "$(run "$kob" "$work/pictures" "$size")")
  echo "50 x 1024 x 768 -> $size: floor $f s, baseline $b s ($(ratio "$b" "$f") x the floor)," \
    "this build $k s ($(ratio "$k" "$f") x the floor): $(ratio "$k" "$b") x the baseline"
done
{ read -r bt; read -r kt; read -r bu; read -r ku; } < <(measure_together \
  "$(run "$baseline" "$turned" 800x600)" "$(run "$kob" "$turned" 800x600)" \
  "$(run "$baseline" "$upright" 800x600)" "$(run "$kob" "$upright" 800x600)")
echo "20 x 4032 x 3024 -> 800x600: turned / upright: baseline $(ratio "$bt" "$bu"), this build" \
  "$(ratio "$kt" "$ku"); turned, this build / baseline: $(ratio "$kt" "$bt")"
