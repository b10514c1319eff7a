// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

// The kernel sets built in files of their own, one per instruction set, with the meaning of the
// members of ResampleKernels, and the transposes' blocks; resample_kernels.cpp lists the sets the
// processor can run and picks the transposes.

#include <cstddef>
#include <cstdint>

#include "picture/resample_kernels.h"

namespace kob {

static_assert(kStripRows == 16, "the kernels work on sixteen lanes");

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

namespace avx512 {
void CombineRows(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                 const std::uint8_t* r3, double t, std::uint8_t* out, int count);
void ResampleStrip(const std::uint8_t* strip, int stride, const std::int32_t* base, const double* t,
                   const CubicDigits* digits, int columns, int lanes, std::uint8_t* out,
                   int outStride);
}  // namespace avx512

namespace avx512vnni {
void CombineRows(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                 const std::uint8_t* r3, double t, std::uint8_t* out, int count);
void ResampleStrip(const std::uint8_t* strip, int stride, const std::int32_t* base, const double* t,
                   const CubicDigits* digits, int columns, int lanes, std::uint8_t* out,
                   int outStride);
}  // namespace avx512vnni

// The avx512vbmi set is avx512vnni's CombineRows and ResampleStrip with rows of its own.
namespace avx512vbmi {
void ResampleRows(const std::uint8_t* src, std::ptrdiff_t srcBytes, int rows,
                  const RowBlock* blocks, int blockCount, std::uint8_t* dst,
                  std::ptrdiff_t dstBytes);
}  // namespace avx512vbmi

// Blocks of TransposeBytes: 16 rows of 16 bytes (in the compiler's vectors, on every processor),
// and of 64 bytes (AVX-512BW), into columns dstStride apart.
void Transpose16x16(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride);
void Transpose16x64(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride);

}  // namespace kob
