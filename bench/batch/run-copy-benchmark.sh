#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# Two figures of kob-batch on the batch benchmark's pictures (1024 x 768, quality 90, 4:2:0):
# the byte copy (no options, one job) beside a djpeg decode-only pass plus cp of the same files,
# and the speed-up of --jobs N over --jobs 1 on the full conversion (gamma 1.20,1.00,0.95,
# saturation 1.50, 320 x 240, quality 75), beside what N copies of the floor program at once get
# done against one alone, the share of N processors that this machine gives N processes.
# Usage: bench/batch/run-copy-benchmark.sh [runs] [pictures for the scaling]
#        (build folder: $KOB_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
runs=${1:-10}
scaling_count=${2:-200}
build_dir=${KOB_BUILD_DIR:-build}
work=${KOB_BENCH_DIR:-${TMPDIR:-/tmp}/kob-batch-bench}
physical=$(lscpu -p=core,socket | grep -v '^#' | sort -u | wc -l)
logical=$(nproc)

bench/batch/setup.sh

# shellcheck source=bench/batch/timing.sh
source "$root/bench/batch/timing.sh"
use_this_kob_batch
floor=$(built_program floor_bench bench/batch/floor_bench)

pictures="$work/pictures"
make_pictures "$pictures" 50
scaling_pictures="$work/pictures-$scaling_count"
if [ "$scaling_count" -eq 50 ]; then scaling_pictures=$pictures; else make_pictures "$scaling_pictures" "$scaling_count"; fi

# An empty profile: every setting off, so kob-batch copies each file's bytes under its new name.
empty_profile="$work/empty.ini"
: >"$empty_profile"
profile="$work/kob.ini"
printf '[Options]\nMaxPixel=786432\n' >"$profile"

fresh_output="rm -rf $work/out && mkdir -p $work/out"

copy_run="$kob --jobs 1 --no-gamma --no-saturation --no-size --no-quality -i $pictures -o $work/out \
--quiet --profile $empty_profile"
decode_copy_run="for f in $pictures/*.JPG; do djpeg -outfile /dev/null \"\$f\"; done; cp $pictures/*.JPG $work/out/"
convert_run() {
  echo "$kob --quiet --profile $profile -i $scaling_pictures -o $work/out -p '###' \
-g 1.20,1.00,0.95 -s 1.50 -r 320x240 -q 75 --jobs $1"
}

# The copy is checked once: the same bytes as each picture, one file per picture.
bash -c "$fresh_output"
bash -c "$copy_run" >/dev/null
copied=$(find "$work/out" -type f | wc -l)
[ "$copied" -eq 50 ] && cmp -s "$pictures/PIC00000.JPG" "$(find "$work/out" -type f | sort | head -1)" || {
  echo "kob-batch with no options wrote $copied files, or not the bytes of the pictures" >&2
  exit 1
}

timer=$(command -v hyperfine >/dev/null && echo "hyperfine, mean of $runs runs" || echo "median of $runs runs")
row() { printf '%-44s %s\n' "$1" "$2"; }
milliseconds() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }

copy=$(measure "$copy_run")
decode_copy=$(measure "$decode_copy_run")
echo "50 pictures of 1024 x 768; $timer"
row "" "ms per batch"
row "kob-batch, no options (byte copy), --jobs 1" "$(milliseconds "$copy")"
row "djpeg decode-only pass + cp" "$(milliseconds "$decode_copy")"
row "kob-batch copy / (decode + cp)" "$(ratio "$copy" "$decode_copy")  (target at most 1.2)"
echo

jobs_list=(1 2 4 8)
[[ " ${jobs_list[*]} " == *" $physical "* ]] || jobs_list+=("$physical")
# What the machine itself gives N processes at once: N copies of the floor program (one decode
# and one encode after the other, nothing shared), each on the 50 pictures, against one alone.
floors_run() {
  echo "for i in \$(seq $1); do mkdir -p $work/floors/\$i; $floor $pictures $work/floors/\$i & done; wait"
}
declare -A seconds floors
for n in "${jobs_list[@]}"; do
  seconds[$n]=$(measure "$(convert_run "$n")")
  kept=$fresh_output
  fresh_output="rm -rf $work/floors"
  floors[$n]=$(measure "$(floors_run "$n")")
  fresh_output=$kept
done
echo "$scaling_count pictures to 320 x 240, gamma 1.20,1.00,0.95, saturation 1.50, quality 75"
echo "$physical physical cores, $logical logical processors; $timer"
printf '%-8s %-13s %-10s %-36s %s\n' "--jobs" "ms per batch" "speed-up" \
  "speed-up / N (target at least 0.85)" "N floors at once: work done / N"
for n in "${jobs_list[@]}"; do
  speed_up=$(ratio "${seconds[1]}" "${seconds[$n]}")
  floors_done=$(awk -v one="${floors[1]}" -v all="${floors[$n]}" -v n="$n" \
    'BEGIN { printf "%.2f", one * n / all / n }')
  printf '%-8s %-13s %-10s %-36s %s\n' "$n" "$(milliseconds "${seconds[$n]}")" "$speed_up" \
    "$(ratio "$speed_up" "$n")" "$floors_done"
done
