// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>
#include <vector>

namespace kob {

// The instruction sets the kernel families (gamma, saturation, resample) are built for, in the
// order of preference. A family need not have a kernel for each: it runs its best one at or below
// the chosen set.
enum class KernelSet { kPortable, kAvx2, kAvx2Vnni, kAvx512, kAvx512Vnni, kAvx512Vbmi };

// "portable", "avx2", "avx2vnni", "avx512", "avx512vnni", "avx512vbmi": the names KOB_KERNELS takes.
const char* KernelSetName(KernelSet set);

// Whether this processor has every feature the set's kernels are built for. The processor is
// asked once, here, for all three families.
bool ProcessorRuns(KernelSet set);

// Every set this processor can run, the portable one first.
std::vector<KernelSet> RunnableKernelSets();

struct KernelChoice {
  KernelSet set = KernelSet::kPortable;
  std::string error;  // empty, or why the request was refused (the best set then runs)
};

// The set a request names (the value of KOB_KERNELS; null or empty for the processor's best), or
// the best set with the reason when the name is unknown or the processor cannot run it.
KernelChoice ChooseKernelSet(const char* requested);

// ChooseKernelSet(getenv("KOB_KERNELS")), read once for the whole process.
const KernelChoice& ChosenKernelSet();

// Of a family's runnable kernels (each with its `set`, in the order of KernelSet, the portable one
// first), the best one at or below the chosen set.
template <typename Kernels>
const Kernels& ChosenKernels(const std::vector<Kernels>& runnable) {
  const KernelSet chosen = ChosenKernelSet().set;
  const Kernels* best = &runnable.front();
  for (const Kernels& kernels : runnable) {
    if (kernels.set <= chosen) best = &kernels;
  }
  return *best;
}

// "avx2 (runnable: portable, avx2)": which set runs, for --version and the benchmarks.
std::string DescribeKernelSets();

}  // namespace kob
