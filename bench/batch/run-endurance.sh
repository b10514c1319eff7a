#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# The endurance run: 999 pictures converted and copied in one run each, the resident memory after
# the first ten and after all of them; then one file of 1 GiB named .jpg copied.
# Usage: bench/batch/run-endurance.sh [work folder]   (build folder: $KOB_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${KOB_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build_dir" --target endurance_bench >/dev/null
exec "$build_dir/bench/batch/endurance_bench" "$@"
