#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# Installs what is missing, builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
KOB_BUILD_DIR=${KOB_BUILD_DIR:-build} scripts/build.sh -DKOB_WARNINGS_AS_ERRORS=ON
ctest --test-dir "${KOB_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
