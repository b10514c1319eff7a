// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/kernel_sets.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace kob {

namespace {

// Detects the processor's instruction sets and settles which one the kernels use. Detect() fills
// Features once, ProcessorRuns() maps a set to its flag, RunnableKernelSets() filters this list by
// it, and ChooseKernelSet() matches a requested name against the list. ChosenKernelSet() keeps its
// first answer, so later changes to the environment have no effect. The list must stay in the
// order of the enum: BestRunnable() takes the last runnable entry, and ChosenKernels() compares
// sets with <=.
constexpr std::array<KernelSet, 6> kAllSets = {KernelSet::kPortable,  KernelSet::kAvx2,
                                               KernelSet::kAvx2Vnni,  KernelSet::kAvx512,
                                               KernelSet::kAvx512Vnni, KernelSet::kAvx512Vbmi};

struct Features {
  bool avx2 = false, avxVnni = false, avx512 = false, avx512Vnni = false, avx512Vbmi = false;
};

// The AVX-512 sets need the union of what their files are built for (F, BW, VL, DQ), so that a
// family's kernel never runs on a processor that lacks a feature another family's file assumed.
Features Detect() {
  // All flags start false, so a build for another processor, or with Clang, is left with the
  // portable set alone.
  Features f;
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
  // Needed in case a static initialiser gets here before the runtime has filled in its processor
  // data.
  __builtin_cpu_init();
  f.avx2 = __builtin_cpu_supports("avx2");
  // Separate from the AVX-512 flags: a processor with AVX-512 but without AVX-VNNI runs portable,
  // avx2 and avx512, with a gap at avx2vnni.
  f.avxVnni = f.avx2 && __builtin_cpu_supports("avxvnni");
  f.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  f.avx512Vnni = f.avx512 && __builtin_cpu_supports("avx512vnni");
  // Built on avx512Vnni, not avx512: VBMI without VNNI stops at the avx512 set.
  f.avx512Vbmi = f.avx512Vnni && __builtin_cpu_supports("avx512vbmi");
#endif
  return f;
}

const Features& ProcessorFeatures() {
  static const Features features = Detect();
  return features;
}

// back() needs a non-empty list, which holds because ProcessorRuns() accepts kPortable
// unconditionally.
KernelSet BestRunnable() { return RunnableKernelSets().back(); }

std::string JoinedNames(const std::vector<KernelSet>& sets) {
  std::string names;
  for (const KernelSet set : sets) names += (names.empty() ? "" : ", ") + std::string(KernelSetName(set));
  return names;
}

}  // namespace

const char* KernelSetName(KernelSet set) {
  switch (set) {
    case KernelSet::kPortable: return "portable";
    case KernelSet::kAvx2: return "avx2";
    case KernelSet::kAvx2Vnni: return "avx2vnni";
    case KernelSet::kAvx512: return "avx512";
    case KernelSet::kAvx512Vnni: return "avx512vnni";
    case KernelSet::kAvx512Vbmi: return "avx512vbmi";
  }
  // Reached only by a value that is no enumerator; the switch has no default, so the compiler can
  // point out a set added without a name.
  return "portable";
}

bool ProcessorRuns(KernelSet set) {
  const Features& f = ProcessorFeatures();
  switch (set) {
    case KernelSet::kPortable: return true;
    case KernelSet::kAvx2: return f.avx2;
    case KernelSet::kAvx2Vnni: return f.avxVnni;
    case KernelSet::kAvx512: return f.avx512;
    case KernelSet::kAvx512Vnni: return f.avx512Vnni;
    case KernelSet::kAvx512Vbmi: return f.avx512Vbmi;
  }
  return false;
}

std::vector<KernelSet> RunnableKernelSets() {
  std::vector<KernelSet> sets;
  for (const KernelSet set : kAllSets) {
    if (ProcessorRuns(set)) sets.push_back(set);
  }
  return sets;
}

KernelChoice ChooseKernelSet(const char* requested) {
  if (requested == nullptr || *requested == '\0') return {BestRunnable(), {}};
  for (const KernelSet set : kAllSets) {
    // The match is exact and case-sensitive: "AVX2" falls through to the unknown-name error below.
    if (std::strcmp(requested, KernelSetName(set)) != 0) continue;
    if (ProcessorRuns(set)) return {set, {}};
    // With avx512 requested on a processor that has only AVX2, the set is kAvx2 and the error ends
    // in "(it runs portable, avx2)".
    return {BestRunnable(), std::string("KOB_KERNELS=") + requested + ": this processor cannot run the " +
                                requested + " kernels (it runs " + JoinedNames(RunnableKernelSets()) +
                                ")"};
  }
  std::vector<KernelSet> all(kAllSets.begin(), kAllSets.end());
  return {BestRunnable(), std::string("KOB_KERNELS=") + requested + ": no such kernel set (one of " +
                              JoinedNames(all) + ")"};
}

const KernelChoice& ChosenKernelSet() {
  static const KernelChoice choice = ChooseKernelSet(std::getenv("KOB_KERNELS"));
  return choice;
}

std::string DescribeKernelSets() {
  return std::string(KernelSetName(ChosenKernelSet().set)) + " (runnable: " +
         JoinedNames(RunnableKernelSets()) + ")";
}

}  // namespace kob
