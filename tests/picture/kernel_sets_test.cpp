// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The choice of the kernel sets by name, and the three families following it.

#include "picture/kernel_sets.h"

#include <gtest/gtest.h>

#include <string>

#include "picture/gamma_kernels.h"
#include "picture/resample_kernels.h"
#include "picture/saturation_kernels.h"
#include "tests/support/text_files.h"

namespace kob {
namespace {

using test::Contains;

TEST(KernelSetsTest, EveryRunnableSetIsChosenByItsName) {
  const std::vector<KernelSet> runnable = RunnableKernelSets();
  ASSERT_FALSE(runnable.empty());
  EXPECT_EQ(runnable.front(), KernelSet::kPortable);
  for (const KernelSet set : runnable) {
    const KernelChoice choice = ChooseKernelSet(KernelSetName(set));
    EXPECT_EQ(choice.set, set) << KernelSetName(set);
    EXPECT_TRUE(choice.error.empty()) << choice.error;
  }
  for (const char* none : {static_cast<const char*>(nullptr), ""}) {
    const KernelChoice choice = ChooseKernelSet(none);
    EXPECT_EQ(choice.set, runnable.back());
    EXPECT_TRUE(choice.error.empty()) << choice.error;
  }
}

TEST(KernelSetsTest, ASetTheProcessorCannotRunOrAnUnknownNameIsRefusedWithTheReason) {
  const std::vector<KernelSet> runnable = RunnableKernelSets();
  for (const KernelSet set : {KernelSet::kAvx2, KernelSet::kAvx2Vnni, KernelSet::kAvx512,
                              KernelSet::kAvx512Vnni, KernelSet::kAvx512Vbmi}) {
    if (ProcessorRuns(set)) continue;
    const KernelChoice choice = ChooseKernelSet(KernelSetName(set));
    EXPECT_EQ(choice.set, runnable.back());
    EXPECT_TRUE(Contains(choice.error, "cannot run the " + std::string(KernelSetName(set))))
        << choice.error;
  }
  const KernelChoice unknown = ChooseKernelSet("AVX2");  // names are lower case, as listed
  EXPECT_EQ(unknown.set, runnable.back());
  EXPECT_TRUE(Contains(unknown.error, "KOB_KERNELS=AVX2: no such kernel set")) << unknown.error;
  EXPECT_TRUE(Contains(unknown.error, "avx512vbmi")) << unknown.error;
}

// Each family runs its best kernels at or below the chosen set: under KOB_KERNELS=portable (as
// CI runs the batch tests once more) all three are the portable ones.
TEST(KernelSetsTest, EachFamilyRunsItsBestKernelsAtOrBelowTheChosenSet) {
  const KernelSet chosen = ChosenKernelSet().set;
  EXPECT_LE(BestGammaKernels().set, chosen);
  EXPECT_LE(BestSaturationKernels().set, chosen);
  EXPECT_LE(BestResampleKernels().set, chosen);
  for (const GammaKernels& kernels : RunnableGammaKernels()) {
    if (kernels.set <= chosen) {
      EXPECT_GE(BestGammaKernels().set, kernels.set);
    }
  }
  for (const SaturationKernels& kernels : RunnableSaturationKernels()) {
    if (kernels.set <= chosen) {
      EXPECT_GE(BestSaturationKernels().set, kernels.set);
    }
  }
  for (const ResampleKernels& kernels : RunnableResampleKernels()) {
    if (kernels.set <= chosen) {
      EXPECT_GE(BestResampleKernels().set, kernels.set);
    }
  }
  const std::string said = std::string(KernelSetName(chosen)) + " (runnable: portable";
  EXPECT_TRUE(Contains(DescribeKernelSets(), said)) << DescribeKernelSets();
}

}  // namespace
}  // namespace kob
