// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/gamma_kernels.h"

#include "picture/kernel_sets.h"

namespace kob {

// Maps interleaved pixels through one table per channel, and lists the kernels this processor can
// run, from which one is picked once and kept.
void ApplyGammaPortable(std::uint8_t* bytes, std::size_t count, const GammaTables& tables) {
  const std::uint8_t* blue = tables.blue.data();
  const std::uint8_t* green = tables.green.data();
  const std::uint8_t* red = tables.red.data();
  // A count of 7 handles k = 0 and 3 and leaves byte 6 as it was.
  for (std::size_t k = 0; k + 3 <= count; k += 3) {
    bytes[k] = blue[bytes[k]];
    bytes[k + 1] = green[bytes[k + 1]];
    bytes[k + 2] = red[bytes[k + 2]];
  }
}

namespace {

std::vector<GammaKernels> Runnable() {
  std::vector<GammaKernels> sets{{ApplyGammaPortable, "portable", KernelSet::kPortable}};
#if KOB_X86_GAMMA_KERNELS
  // Listed only after the check, since running instructions the processor lacks would kill the
  // process; pushed in rising order, so the best stays last.
  if (ProcessorRuns(KernelSet::kAvx2)) {
    sets.push_back({ApplyGammaAvx2, "avx2", KernelSet::kAvx2});
  }
  if (ProcessorRuns(KernelSet::kAvx512Vbmi)) {
    sets.push_back({ApplyGammaAvx512Vbmi, "avx512vbmi", KernelSet::kAvx512Vbmi});
  }
#endif
  return sets;
}

}  // namespace

const std::vector<GammaKernels>& RunnableGammaKernels() {
  // Built on the first call and never changed after, so references to its elements stay valid.
  static const std::vector<GammaKernels> sets = Runnable();
  return sets;
}

const GammaKernels& BestGammaKernels() {
  static const GammaKernels& chosen = ChosenKernels(RunnableGammaKernels());
  return chosen;
}

}  // namespace kob
