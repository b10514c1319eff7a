// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/kernel_sets.h"

namespace kob {

// One sample of the cubic convolution (a = -1) from the taps p0..p3 at fraction t, in the
// program's order of double operations, truncated and limited to 0..255.
inline std::uint8_t CubicSample(int p0, int p1, int p2, int p3, double t) {
  const double v = (((p3 - p2 - p0 + p1) * t + (2 * (p0 - p1) - p3 + p2)) * t + (p2 - p0)) * t + p1;
  const int level = static_cast<int>(v);
  return static_cast<std::uint8_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
}

// A fraction a hair short of one, 1 - e with 2^-20 <= e <= 2^-12, as a quarter of the ladder's
// columns and rows have (a pass's step is rounded to single precision, a little below n / m).
// The formula's value there is p2 - e (p3 - p1) + e^2 (2 p3 - 2 p2 - p0 + p1) - e^3 a, |a| <= 510,
// so it lies within e / 4 of p2 - e (p3 - p1) and, when p3 == p1, within e^3 510 of
// p2 + e^2 k, k = 3 p1 - 2 p2 - p0. The double arithmetic is then within 1.4e-12 of it (every
// intermediate is under 2048), and within 2e-13 when p3 == p1 (every intermediate is under 256).
// So the byte is p2 - 1, limited to 0, when the value lies below p2: p3 > p1, or p3 == p1 and
// k < 0; it is p2 when p3 < p1 or k > 0, or when all four taps are equal. Only p3 == p1 with k == 0
// leaves it to the formula. The integer first answer, a hair from a whole level there, cannot
// tell these apart, so the kernels take this answer instead.
inline bool NearOne(double t) {
  return t >= 1.0 - 0x1p-12 && t <= 1.0 - 0x1p-20;
}

// The four weights of the kernel at fraction t, -t + 2t^2 - t^3, 1 - 2t^2 + t^3, t + t^2 - t^3
// and -t^2 + t^3, as multiples W_k of 2^-20: W_0, W_2 and W_3 rounded, W_1 = 2^20 minus the
// others, so that equal taps give their level exactly. Each W_k is written as three signed
// digits, W_k = d0 x 2^14 + d1 x 2^7 + d2, digit i of tap k in byte k of packed[i]. The integer
// kernels use them for a first answer that they check (see resample_avx512vnni.cpp).
struct CubicDigits {
  std::int32_t packed[3];
};

inline CubicDigits MakeCubicDigits(double t) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  std::int64_t w[4] = {std::llround((-t + 2 * t2 - t3) * 1048576.0), 0,
                       std::llround((t + t2 - t3) * 1048576.0),
                       std::llround((-t2 + t3) * 1048576.0)};
  w[1] = 1048576 - w[0] - w[2] - w[3];
  CubicDigits digits{};
  for (int k = 0; k < 4; ++k) {
    const std::int64_t d0 = (w[k] + 8192) >> 14;
    const std::int64_t rest = w[k] - d0 * 16384;  // -8192 .. 8191
    const std::int64_t d1 = (rest + 64) >> 7;
    const std::int64_t d2 = rest - d1 * 128;  // -64 .. 63
    const std::int64_t parts[3] = {d0, d1, d2};
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t byte = static_cast<std::uint8_t>(parts[i]);
      digits.packed[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(digits.packed[i]) |
                                                   (byte << (8 * k)));
    }
  }
  return digits;
}

// The weights the integer kernels give a lane at a fraction NearOne in place of the kernel's:
// W = (-1, 2051, 2^20 - 2, -2048), whose first answer V = 2^20 p2 - 2048 (p3 - p1) + k with
// k = 3 p1 - 2 p2 - p0, |k| <= 1020. When p3 != p1 the middle term outweighs k and the sum stays
// within 2^20, and when p3 == p1 only k is left, so floor(V / 2^20) is NearOne's byte, and V is a
// whole multiple of 2^20 exactly where the taps leave it to the formula (or are all equal).
inline CubicDigits NearOneDigits() {
  // Digit i of tap k in byte k: d0 = (0, 0, 64, 0), d1 = (0, 16, 0, -16), d2 = (-1, 3, -2, 0).
  const auto pack = [](int t0, int t1, int t2, int t3) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(t0)) |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(t1)) << 8 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(t2)) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(t3)) << 24);
  };
  return {{pack(0, 0, 64, 0), pack(0, 16, 0, -16), pack(-1, 3, -2, 0)}};
}

// A strip is kStripRows picture rows stored column by column: column c is kStripRows bytes,
// one per row. The resampling of a strip then runs along contiguous memory for all its rows.
inline constexpr int kStripRows = 16;
inline constexpr int kWideStripRows = 64;  // the strips of a whole picture of 64 rows or more
inline constexpr int kStripSlack = 64;     // bytes after a strip that a kernel may touch

// The row pass straight on rows of interleaved pixels, where a processor can pick bytes out of two
// vectors: a block gives 64 output bytes of each row, lane o taking its four taps from a window of
// 128 input bytes. Lane o of the block is in group (o / 4) % 4, at place 4 x (o / 16) + o % 4,
// the order in which the kernel's packs put the groups' results back in a row.
inline constexpr int kRowBlockBytes = 64;
inline constexpr int kRowWindowBytes = 128;

// Kernels that pick bytes only within 128-bit lanes take the 16 output bytes of lane L of the block
// (group q's places 4L .. 4L + 3, output bytes 16 L .. 16 L + 15) from the 32 input bytes at
// laneWindow[L]: laneIndex[q][h] is index[q] re-based to the half h (bytes 16 h .. 16 h + 15) of
// its lane's window, with bit 7 set where the other half holds the byte.
inline constexpr int kLaneWindowBytes = 32;

struct alignas(64) RowBlock {
  std::uint8_t index[4][64];      // per group, tap k of place l at byte 4 l + k: its window byte
  std::int32_t digits[4][3][16];  // per group, CubicDigits::packed[i] of each place
  double fraction[4][16];         // per group, the fraction t of each place
  // Filled for narrow lanes only: per group and half of a lane window, as index; each lane's
  // window in the input row.
  std::uint8_t laneIndex[4][2][64];
  std::int32_t laneWindow[4];
  std::uint32_t checkedBytes[2];  // per 32 output bytes, bit x for byte x, as checked
  std::int32_t window;       // the window's first byte in the input row
  std::int32_t first;        // the block's first byte in the output row
  // Per group, the places whose fraction is neither 0 nor NearOne: their first answers are
  // checked against the margin. A place at a fraction NearOne has NearOneDigits instead of its
  // fraction's, and is unsure only where its first answer is a whole multiple of 2^20.
  std::uint16_t checked[4];
  std::uint16_t nearOne[4];       // per group, the places whose fraction is NearOne
  std::uint32_t nearOneBytes[2];  // per 32 output bytes, bit x for byte x, as nearOne
};

// The blocks of a row of n pixels of `channels` bytes resampled to m pixels, output pixel j from
// the taps base[j] - 1 .. base[j] + 2 (clamped into the row) at fraction t[j] with the digits
// digits[j]. The last block ends at the row's end, overlapping the one before. Returns their
// number, or 0 when they do not apply: rows narrower than a block or a window, more blocks than
// capacity, a block whose taps spread beyond one window or, for narrowLanes (the kernels'
// ResampleKernels::narrowLanes), a lane whose taps spread beyond its lane window.
int MakeRowBlocks(int n, int m, int channels, const std::int32_t* base, const double* t,
                  const CubicDigits* digits, RowBlock* blocks, int capacity, bool narrowLanes);

// The vector kernels, chosen once for the processor. Each gives exactly CubicSample's bytes.
struct ResampleKernels {
  // out[x] = CubicSample(r0[x], r1[x], r2[x], r3[x], t) for x < count.
  void (*combineRows)(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                      const std::uint8_t* r3, double t, std::uint8_t* out, int count);
  // Output column j of a strip (at out + j x outStride) from the strip's columns base[j] ..
  // base[j] + 3 (column c at strip + c x stride) at fraction t[j], whose digits are digits[j].
  // Each output column is written as `lanes` bytes (16 x channels); up to 64 bytes past the
  // last input and output column may be read or written, so both strips have that much room.
  void (*resampleStrip)(const std::uint8_t* strip, int stride, const std::int32_t* base,
                        const double* t, const CubicDigits* digits, int columns, int lanes,
                        std::uint8_t* out, int outStride);
  // Where not null: rows of src (srcBytes apart, each at least as long as the last window's end)
  // resampled by the blocks of MakeRowBlocks into rows of dst (dstBytes apart).
  void (*resampleRows)(const std::uint8_t* src, std::ptrdiff_t srcBytes, int rows,
                       const RowBlock* blocks, int blockCount, std::uint8_t* dst,
                       std::ptrdiff_t dstBytes);
  const char* name;
  // resampleRows picks its taps within 128-bit lanes, from the lane windows of its blocks.
  bool narrowLanes = false;
  KernelSet set = KernelSet::kPortable;
};

// The best set at or below the one chosen (KOB_KERNELS, else the processor's best).
const ResampleKernels& BestResampleKernels();
// Every kernel set this processor can run, the portable one first and the best last: the tests
// hold each of them to the plain formula, not only the one this machine would choose.
const std::vector<ResampleKernels>& RunnableResampleKernels();

// Transposes rows x columns bytes (row stride srcStride) into columns x rows (stride dstStride).
void TransposeBytes(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride, int rows, int columns);

}  // namespace kob
