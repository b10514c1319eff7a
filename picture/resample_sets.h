// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

// The kernel sets built in files of their own, one per instruction set, with the meaning of the
// members of ResampleKernels; resample_kernels.cpp lists those the processor can run.

#include <cstddef>
#include <cstdint>

#include "picture/resample_kernels.h"

namespace kob {

namespace portable {
void CombineRows(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                 const std::uint8_t* r3, double t, std::uint8_t* out, int count);
void ResampleStrip(const std::uint8_t* strip, int stride, const std::int32_t* base, const double* t,
                   const CubicDigits* digits, int columns, int lanes, std::uint8_t* out,
                   int outStride);
}  // namespace portable

namespace avx2 {
void CombineRows(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                 const std::uint8_t* r3, double t, std::uint8_t* out, int count);
void ResampleStrip(const std::uint8_t* strip, int stride, const std::int32_t* base, const double* t,
                   const CubicDigits* digits, int columns, int lanes, std::uint8_t* out,
                   int outStride);
void ResampleRows(const std::uint8_t* src, std::ptrdiff_t srcBytes, int rows,
                  const RowBlock* blocks, int blockCount, std::uint8_t* dst,
                  std::ptrdiff_t dstBytes);
}  // namespace avx2

namespace avx2vnni {
void CombineRows(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                 const std::uint8_t* r3, double t, std::uint8_t* out, int count);
void ResampleStrip(const std::uint8_t* strip, int stride, const std::int32_t* base, const double* t,
                   const CubicDigits* digits, int columns, int lanes, std::uint8_t* out,
                   int outStride);
void ResampleRows(const std::uint8_t* src, std::ptrdiff_t srcBytes, int rows,
                  const RowBlock* blocks, int blockCount, std::uint8_t* dst,
                  std::ptrdiff_t dstBytes);
}  // namespace avx2vnni

}  // namespace kob
