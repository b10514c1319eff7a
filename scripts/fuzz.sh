#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# Builds every libFuzzer harness that fuzz/CMakeLists.txt lists (clang, with AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/, then runs them side by side for SECONDS seconds
# each, every one on a working copy of its seeds (fuzz/corpus/<name without _fuzzer>/) outside
# the tree. A harness stops at its first crash, hang (10 s for one input), leak, memory beyond
# 2 GB or broken promise, and leaves the input that caused it; the end says which ran clean and
# the status is 1 if any did not.
#
# libjpeg-turbo and Exiv2 are built from Debian's own source packages, at the installed versions,
# with the same instrumentation (scripts/build-fuzz-libraries.sh, into KOB_FUZZ_LIBRARIES, kept
# from one run to the next and shared by every clone), so the decoders' branches guide the search
# too and a fault inside them is caught where it happens.
#
# Usage: scripts/fuzz.sh SECONDS
#   KOB_FUZZ_BUILD_DIR  the build folder (default build-fuzz)
#   KOB_FUZZ_WORK_DIR   the folder for the working corpora, findings and logs (default: a new
#                       folder under /tmp)
#   KOB_FUZZ_LIBRARIES  the instrumented libraries (default ~/.cache/kob/fuzz-libraries)
# A finding is replayed with: build-fuzz/fuzz/NAME_fuzzer FILE
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh SECONDS" >&2
  exit 2
fi

scripts/install-deps.sh clang libclang-rt-14-dev

build_dir=${KOB_FUZZ_BUILD_DIR:-build-fuzz}
libraries=${KOB_FUZZ_LIBRARIES:-${XDG_CACHE_HOME:-$HOME/.cache}/kob/fuzz-libraries}
scripts/build-fuzz-libraries.sh "$libraries"
libraries=$(realpath "$libraries")
PKG_CONFIG_PATH="$libraries/lib/pkgconfig" cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOB_BUILD_FUZZERS=ON \
  -DCMAKE_PREFIX_PATH="$libraries" >/dev/null
# The harnesses must link the instrumented libraries, not the machine's.
for library in libjpeg libexiv2; do
  grep -q "$libraries/lib/$library" "$build_dir/CMakeCache.txt" || {
    echo "fuzz.sh: $library of $libraries was not found by CMake" >&2
    exit 1
  }
done
mapfile -t harnesses < <(
  sed -n 's/^[[:space:]]*kob_add_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
if [ ${#harnesses[@]} -eq 0 ]; then
  echo "fuzz/CMakeLists.txt lists no harness" >&2
  exit 1
fi
cmake --build "$build_dir" --target "${harnesses[@]}"

work=${KOB_FUZZ_WORK_DIR:-$(mktemp -d /tmp/kob-fuzz-XXXXXX)}
mkdir -p "$work"
declare -A pids
for name in "${harnesses[@]}"; do
  short=${name%_fuzzer}
  mkdir -p "$work/$short/corpus" "$work/$short/findings"
  if [ -d "fuzz/corpus/$short" ]; then
    cp -R "fuzz/corpus/$short/." "$work/$short/corpus/"
  fi
  # The reader's own lines on the standard error stream (one per damaged picture) are dropped;
  # the sanitizers' reports still reach the log.
  "$build_dir/fuzz/$name" "$work/$short/corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=10 -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/$short/findings/" \
    >"$work/$short/log" 2>&1 &
  pids[$name]=$!
  echo "$name: running for $seconds s, log $work/$short/log"
done

status=0
for name in "${harnesses[@]}"; do
  short=${name%_fuzzer}
  if wait "${pids[$name]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$short/log" | tail -n 1)
    files=$(ls "$work/$short/corpus" | wc -l)
    echo "$name: clean, ${runs:-?} inputs in $seconds s, corpus of $files files"
  else
    status=1
    finding=$(ls -t "$work/$short/findings" 2>/dev/null | head -n 1)
    echo "$name: FOUND a fault: input ${finding:+$work/$short/findings/$finding}," \
      "log $work/$short/log"
  fi
done
exit $status
