# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# What the batch benchmarks share, sourced by them: they set root, build_dir, runs, work and
# fresh_output first.

# The path of a program of the build, built first when it is missing: built_program TARGET PATH.
built_program() {
  local target=$1 path="$build_dir/$2"
  if [ ! -x "$path" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build_dir" --target "$target" >&2
  fi
  realpath "$path"
}

# Sets kob to this build's kob-batch (built first when it is missing) and prints the kernel set it
# runs (KOB_KERNELS picks another).
use_this_kob_batch() {
  kob=$(built_program kob-batch cli/kob-batch)
  "$kob" --version | grep "^kernels:"
}

# count pictures made from the photograph in folder (kept when they are there already): each
# shifted (wrapping round), some mirrored or turned upside down, with a slightly different
# brightness, encoded as a camera would (quality 90, 4:2:0).
make_pictures() {
  local folder=$1 count=$2
  if [ "$(find "$folder" -name 'PIC*.JPG' 2>/dev/null | wc -l)" -ne "$count" ]; then
    rm -rf "$folder"
    mkdir -p "$folder"
    local photo="$root/tests/data/photos/photo-1024x768.jpg"
    for i in $(seq 0 $((count - 1))); do
      local mirror=()
      [ $((i % 2)) -eq 1 ] && mirror+=(-flop)
      [ $((i % 4)) -ge 2 ] && mirror+=(-flip)
      convert "$photo" -roll "+$((i * 37 % 1024))+$((i * 23 % 768))" "${mirror[@]}" \
        -modulate "$((96 + i % 9)),100,100" -sampling-factor 2x2 -quality 90 \
        "$folder/$(printf 'PIC%05d.JPG' "$i")"
    done
  fi
}

# count distinct 6000 x 4000 pictures in folder (kept when they are there already), as a camera of
# today takes them: the 4000 x 3000 mosaic mirrored out to 8000 x 6000 (so every pixel is a real
# one and the tile continues without a seam), each picture a different 6000 x 4000 window of it,
# some mirrored or turned upside down, with a slightly different brightness, encoded as a camera
# would (quality 90, 4:2:0).
make_large_pictures() {
  local folder=$1 count=$2
  if [ "$(find "$folder" -name 'PIC*.JPG' 2>/dev/null | wc -l)" -ne "$count" ]; then
    rm -rf "$folder"
    mkdir -p "$folder"
    local tile="$work/tile-8000x6000.ppm"
    mirrored_tile "$tile"
    for i in $(seq 0 $((count - 1))); do
      local mirror=()
      [ $((i % 2)) -eq 1 ] && mirror+=(-flop)
      [ $((i % 4)) -ge 2 ] && mirror+=(-flip)
      convert "$tile" -crop "6000x4000+$((i * 773 % 2001))+$((i * 511 % 2001))" +repage \
        "${mirror[@]}" -modulate "$((96 + i % 9)),100,100" -sampling-factor 2x2 -quality 90 \
        "$folder/$(printf 'PIC%05d.JPG' "$i")"
    done
    rm -f "$tile"
  fi
}

# count distinct 4032 x 3024 pictures made from the mosaic into folder upright and the same files,
# marked EXIF Orientation 6, into folder turned (kept when they are there already).
make_upright_and_turned_pictures() {
  local upright=$1 turned=$2 count=$3
  if [ "$(find "$turned" -name 'IMG*.JPG' 2>/dev/null | wc -l)" -ne "$count" ]; then
    rm -rf "$upright" "$turned"
    mkdir -p "$upright" "$turned"
    for i in $(seq 0 $((count - 1))); do
      local name
      name=$(printf 'IMG%04d.JPG' "$i")
      convert "$root/tests/data/photos/mosaic-4000x3000.jpg" -roll "+$((i * 197 % 4000))+$((i * 131 % 3000))" \
        -extent 4032x3024 -sampling-factor 2x2 -quality 90 "$upright/$name"
      cp "$upright/$name" "$turned/$name"
    done
    exiftool -q -overwrite_original -n -Orientation=6 "$turned"/*.JPG
  fi
}

# Seconds per run of one command: hyperfine's mean, else the median of repeated runs.
measure() {
  local command=$1
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 1 --runs "$runs" --prepare "$fresh_output" \
      --export-csv "$work/timing.csv" "$command" >/dev/null
    # The command itself may hold commas: count the fields from the end (mean is 7th from last).
    awk -F, 'NR == 2 { print $(NF - 6) }' "$work/timing.csv"
  else
    local times=()
    for _ in $(seq "$runs"); do
      bash -c "$fresh_output"
      local start end
      start=$(date +%s%N)
      bash -c "$command" >/dev/null
      end=$(date +%s%N)
      times+=("$(((end - start) / 1000))")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] / 1e6 }'
  fi
}

# Seconds per run of each command, the medians of runs taken in turn, one run of each command
# after the other: on a shared machine whose speed drifts, the ratios of these figures hold
# better than those of runs made one command after the other.
measure_together() {
  local -a times=()
  local k
  for ((k = 0; k < $#; ++k)); do times[k]=""; done
  for _ in $(seq "$runs"); do
    k=0
    for command in "$@"; do
      bash -c "$fresh_output"
      local start end
      start=$(date +%s%N)
      bash -c "$command" >/dev/null
      end=$(date +%s%N)
      times[k]+=" $(((end - start) / 1000))"
      k=$((k + 1))
    done
  done
  for ((k = 0; k < $#; ++k)); do
    printf '%s\n' ${times[k]} | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] / 1e6 }'
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The 4000 x 3000 mosaic of the photograph mirrored out to 8000 x 6000 at path, so that every
# window cut from it carries a photograph's detail and the tile continues without a seam.
mirrored_tile() {
  convert "$root/tests/data/photos/mosaic-4000x3000.jpg" \( +clone -flop \) +append \
    \( +clone -flip \) -append "$1"
}

# What a command wrote is checked once: one file per picture ($count), 800 wide.
check_output() {
  local name=$1 command=$2
  bash -c "$fresh_output"
  bash -c "$command" >/dev/null
  local written widths
  written=$(find "$work/out" -name '*.jpg' | wc -l)
  widths=$(identify -format '%w\n' "$work/out"/*.jpg | sort -u | tr '\n' ' ')
  if [ "$written" -ne "$count" ] || [ "$widths" != "800 " ]; then
    echo "$name wrote $written files ${widths}wide; expected $count 800 wide" >&2
    exit 1
  fi
}
