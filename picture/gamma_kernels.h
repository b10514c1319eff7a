// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/kernel_sets.h"

#include "picture/colour.h"

namespace kob {

// The gamma pass over `count` bytes of interleaved pixels (count a multiple of 3, byte 0 blue,
// byte 1 green, byte 2 red): every byte replaced by its channel's entry. Each set, chosen for
// the processor as the scaler's kernels are, gives exactly the plain lookup's bytes and touches
// no byte past count.
struct GammaKernels {
  void (*apply)(std::uint8_t* bytes, std::size_t count, const GammaTables& tables);
  const char* name;
  KernelSet set;
};

// The best set at or below the one chosen (KOB_KERNELS, else the processor's best).
const GammaKernels& BestGammaKernels();
// Every set this processor can run, the portable one first and the best last: the tests hold
// each of them to the plain lookup, not only the one this machine would choose.
const std::vector<GammaKernels>& RunnableGammaKernels();

// The sets themselves, each in its own file built for its instruction set. The vector ones do
// the whole blocks of their width and leave the last bytes to the portable loop.
void ApplyGammaPortable(std::uint8_t* bytes, std::size_t count, const GammaTables& tables);
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KOB_X86_GAMMA_KERNELS 1
void ApplyGammaAvx2(std::uint8_t* bytes, std::size_t count, const GammaTables& tables);
void ApplyGammaAvx512Vbmi(std::uint8_t* bytes, std::size_t count, const GammaTables& tables);
#endif

}  // namespace kob
