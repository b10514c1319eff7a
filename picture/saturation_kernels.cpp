// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/saturation_kernels.h"

namespace kob {

namespace {

// Probes the processor once, on first use, and keeps the list of saturation sets that later calls
// share.
std::vector<SaturationKernels> Runnable() {
  std::vector<SaturationKernels> sets{{AdjustSaturationPortable, "portable"}};
#if KOB_X86_SATURATION_KERNELS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) sets.push_back({AdjustSaturationAvx2, "avx2"});
  // The set's functions are compiled for all four extensions, so a processor lacking one could
  // fault on an illegal instruction.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi")) {
    sets.push_back({AdjustSaturationAvx512Vbmi, "avx512vbmi"});
  }
#endif
  return sets;
}

}  // namespace

const std::vector<SaturationKernels>& RunnableSaturationKernels() {
  static const std::vector<SaturationKernels> sets = Runnable();
  return sets;
}

// The portable entry keeps the list non-empty, so back() is valid; the order of the pushes decides
// the choice.
const SaturationKernels& BestSaturationKernels() { return RunnableSaturationKernels().back(); }

}  // namespace kob
