#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# kob-batch with one job and with JOBS jobs against the floor program on one processor and JOBS
# copies of it at once (each on its share of the pictures), all on the same JOBS processors, timed
# in turn (medians), on 50 distinct 1024 x 768 pictures to 320 x 240 and to 800 x 600 and on 20
# pictures of 4032 x 3024 to 800 x 600, upright and turned by EXIF Orientation 6 (gamma
# 1.20,1.00,0.95, saturation 1.50, quality 75). Prints each time, each ratio to its floor, and the
# many-job ratio over the one-job ratio: how much further behind the floor many jobs fall.
# Usage: bench/batch/run-jobs-benchmark.sh [runs] [jobs] [first processor]   (build: $KOB_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-10}
jobs=${2:-5}
first=${3:-0}
build_dir=${KOB_BUILD_DIR:-build}
work=${KOB_BENCH_DIR:-${TMPDIR:-/tmp}/kob-jobs-bench}

bench/batch/setup.sh

# shellcheck source=bench/batch/timing.sh
source "$root/bench/batch/timing.sh"
use_this_kob_batch
floor=$(built_program floor_bench bench/batch/floor_bench)

make_pictures "$work/pictures" 50
make_upright_and_turned_pictures "$work/upright" "$work/turned" 20
printf '[Options]\nMaxPixel=3000000\n' >"$work/kob.ini"
fresh_output="rm -rf $work/out && mkdir -p $work/out"
one="taskset -c $first"
many="taskset -c $first-$((first + jobs - 1))"

# The floor's share of a folder's pictures for each of its copies, linked, not copied; echoes
# the command that runs the copies at once.
floor_copies() {
  local folder=$1 k=0 j copies=""
  for ((j = 0; j < jobs; ++j)); do
    rm -rf "$folder.share$j" && mkdir -p "$folder.share$j"
    copies+="$floor $folder.share$j $work/out & "
  done
  for picture in "$folder"/*.JPG; do
    ln -s "$picture" "$folder.share$((k % jobs))/$(basename "$picture")"
    k=$((k + 1))
  done
  echo "bash -c '${copies}wait'"
}
run() {  # run INPUT SIZE JOBS
  echo "$kob --quiet --profile $work/kob.ini -i $1 -o $work/out -p '###' \
-g 1.20,1.00,0.95 -s 1.50 -r $2 -q 75 --jobs $3"
}

for set in "pictures 320x240" "pictures 800x600" "upright 800x600" "turned 800x600"; do
  read -r name size <<<"$set"
  folder="$work/$name"
  { read -r f1; read -r k1; read -r fn; read -r kn; } < <(measure_together \
    "$one $floor $folder $work/out" "$one $(run "$folder" "$size" 1)" \
    "$many $(floor_copies "$folder")" "$many $(run "$folder" "$size" "$jobs")")
  r1=$(ratio "$k1" "$f1")
  rn=$(ratio "$kn" "$fn")
  echo "$name -> $size: one job $k1 s, floor $f1 s ($r1 x); $jobs jobs $kn s," \
    "$jobs floors $fn s ($rn x); $jobs-job ratio / one-job ratio: $(ratio "$rn" "$r1")"
done
