// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// Every benchmark's context names the kernel set that ran (KOB_KERNELS picks another), so that two
// runs' figures are compared only when they ran the same kernels.

#include <benchmark/benchmark.h>

#include "picture/kernel_sets.h"

namespace {

const bool kNamed = [] {
  benchmark::AddCustomContext("kob_kernels", kob::DescribeKernelSets());
  return true;
}();

}  // namespace
