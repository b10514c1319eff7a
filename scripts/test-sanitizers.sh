#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (the first error ends the
# process) into build-sanitizers/ and runs every test once that way. Only the project's own code is
# instrumented; Qt, libjpeg-turbo and Exiv2 are Debian's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${KOB_SANITIZER_BUILD_DIR:-build-sanitizers}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOB_SANITIZE=ON \
  -DKOB_WARNINGS_AS_ERRORS=ON -DKOB_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir"
# Tests that make an allocation fail on purpose need it to return null rather than end the run.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
