// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/saturation_kernels.h"

#include "picture/kernel_sets.h"

namespace kob {

namespace {

// Lists the saturation kernels this processor can run, then settles once on the set that
// AdjustSaturationRun calls through.
std::vector<SaturationKernels> Runnable() {
  std::vector<SaturationKernels> sets{
      {AdjustSaturationPortable, "portable", KernelSet::kPortable}};
#if KOB_X86_SATURATION_KERNELS
  // Without this test the list could offer code whose instructions the processor rejects as
  // illegal.
  if (ProcessorRuns(KernelSet::kAvx2)) {
    sets.push_back({AdjustSaturationAvx2, "avx2", KernelSet::kAvx2});
  }
  if (ProcessorRuns(KernelSet::kAvx512Vbmi)) {
    sets.push_back({AdjustSaturationAvx512Vbmi, "avx512vbmi", KernelSet::kAvx512Vbmi});
  }
#endif
  return sets;
}

}  // namespace

const std::vector<SaturationKernels>& RunnableSaturationKernels() {
  // Built on the first call and never changed afterwards, so references to its elements stay
  // valid.
  static const std::vector<SaturationKernels> sets = Runnable();
  return sets;
}

const SaturationKernels& BestSaturationKernels() {
  static const SaturationKernels& chosen = ChosenKernels(RunnableSaturationKernels());
  return chosen;
}

}  // namespace kob
