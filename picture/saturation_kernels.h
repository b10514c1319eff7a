// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/kernel_sets.h"

namespace kob {

// The saturation pass over `count` consecutive triples (c1, c2, c3) in place: AdjustSaturation on
// each with the same double operations in the same order, so every set gives its bytes bit for
// bit. Each set, chosen for the processor as the gamma kernels are, touches no byte past the run.
struct SaturationKernels {
  void (*adjust)(std::uint8_t* triples, std::size_t count, double s);
  const char* name;
  KernelSet set;
};

// The best set at or below the one chosen (KOB_KERNELS, else the processor's best).
const SaturationKernels& BestSaturationKernels();
// Every set this processor can run, the portable one first and the best last: the tests hold
// each of them to AdjustSaturation, not only the one this machine would choose.
const std::vector<SaturationKernels>& RunnableSaturationKernels();

// The sets themselves, each in its own file built for its instruction set.
void AdjustSaturationPortable(std::uint8_t* triples, std::size_t count, double s);
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KOB_X86_SATURATION_KERNELS 1
void AdjustSaturationAvx2(std::uint8_t* triples, std::size_t count, double s);
void AdjustSaturationAvx512Vbmi(std::uint8_t* triples, std::size_t count, double s);
#endif

}  // namespace kob
