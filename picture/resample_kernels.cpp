// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/resample_kernels.h"

#include <cstddef>

#include "picture/resample_sets.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KOB_X86_KERNELS 1
#endif

namespace kob {

namespace {

#if KOB_X86_KERNELS
bool WideTransposes() {
  // The transposes follow the chosen set, so that KOB_KERNELS=portable runs no AVX-512 at all.
  static const bool wide = ChosenKernelSet().set >= KernelSet::kAvx512;
  return wide;
}
#endif

std::vector<ResampleKernels> Runnable() {
  // The portable entry always goes in, so the list is never empty. It keeps the defaults for the
  // last two fields, narrowLanes false and kPortable; its null resampleRows tells callers there is
  // no row pass to call.
  std::vector<ResampleKernels> sets{
      {portable::CombineRows, portable::ResampleStrip, nullptr, "portable"}};
#if KOB_X86_KERNELS
  if (ProcessorRuns(KernelSet::kAvx2)) {
    // The true is narrowLanes: blocks for this row pass must come from MakeRowBlocks with
    // narrowLanes set, or laneIndex and laneWindow stay unfilled.
    sets.push_back({avx2::CombineRows, avx2::ResampleStrip, avx2::ResampleRows, "avx2", true,
                    KernelSet::kAvx2});
  }
  if (ProcessorRuns(KernelSet::kAvx2Vnni)) {
    sets.push_back({avx2vnni::CombineRows, avx2vnni::ResampleStrip, avx2vnni::ResampleRows,
                    "avx2vnni", true, KernelSet::kAvx2Vnni});
  }
  if (ProcessorRuns(KernelSet::kAvx512)) {
    sets.push_back({avx512::CombineRows, avx512::ResampleStrip, nullptr, "avx512", false,
                    KernelSet::kAvx512});
  }
  if (ProcessorRuns(KernelSet::kAvx512Vnni)) {
    sets.push_back({avx512vnni::CombineRows, avx512vnni::ResampleStrip, nullptr, "avx512vnni",
                    false, KernelSet::kAvx512Vnni});
  }
  if (ProcessorRuns(KernelSet::kAvx512Vbmi)) {
    // Only the row pass differs from the entry before; the other two kernels are shared with it.
    sets.push_back({avx512vnni::CombineRows, avx512vnni::ResampleStrip, avx512vbmi::ResampleRows,
                    "avx512vbmi", false, KernelSet::kAvx512Vbmi});
  }
#endif
  return sets;
}

}  // namespace

const std::vector<ResampleKernels>& RunnableResampleKernels() {
  // Built on the first call and unchanged afterwards, so references to its entries stay valid.
  static const std::vector<ResampleKernels> sets = Runnable();
  return sets;
}

const ResampleKernels& BestResampleKernels() {
  static const ResampleKernels& chosen = ChosenKernels(RunnableResampleKernels());
  return chosen;
}

void TransposeBytes(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride, int rows, int columns) {
  // Under 16 rows this is 0: the block loops then copy nothing, though c still advances, and the
  // last loop copies every row.
  const int blockRows = rows - rows % 16;
  // Shared by all the column loops, each going on where the one before stopped. With 100 columns
  // the blocks end at c = 96, with or without the 64-wide ones, and columns 96 to 99 are left for
  // single bytes.
  int c = 0;
  // Column blocks outside, row blocks inside: each output line is completed while it is cached.
#if KOB_X86_KERNELS
  if (WideTransposes()) {
    for (; c + 64 <= columns; c += 64) {
      for (int r = 0; r < blockRows; r += 16) {
        Transpose16x64(src + r * srcStride + c, srcStride, dst + c * dstStride + r, dstStride);
      }
    }
  }
#endif
  for (; c + 16 <= columns; c += 16) {
    for (int r = 0; r < blockRows; r += 16) {
      Transpose16x16(src + r * srcStride + c, srcStride, dst + c * dstStride + r, dstStride);
    }
  }
  // What the blocks leave: the last columns of the block rows, then the last rows.
  for (int r = 0; r < blockRows; ++r) {
    for (int k = c; k < columns; ++k) dst[k * dstStride + r] = src[r * srcStride + k];
  }
  // Starts from column 0, not c, because no block touched these rows.
  for (int r = blockRows; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) dst[k * dstStride + r] = src[r * srcStride + k];
  }
}

}  // namespace kob
