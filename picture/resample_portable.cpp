// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The integer kernel of the avx512vnni set (its plan is told in resample_avx512vnni.cpp) in plain
// C++ that the compiler turns into vector code of any processor: blocks of 32 lanes in simple
// loops over small arrays (long enough that the loops are vectorised rather than unrolled first),
// 16-bit products where they fit and 32-bit sums, the block's doubt gathered into one flag
// without a branch, and only the doubtful lanes computed again by the formula.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "picture/resample_sets.h"

namespace kob {
namespace portable {
namespace {

constexpr int kLanes = 32;
constexpr int kFractionBits = 20;

// The weights W_0, W_2 and W_3 (entries 0, 1 and 2) of one fraction as high x 2^16 + low, low
// in -2^15 .. 2^15 - 1 and high in -2 .. 16, so that each product with a tap distance
// (-255 .. 255) is a 16-bit by 16-bit multiplication.
struct SplitWeights {
  std::int16_t low[3];
  std::int16_t high[3];
};

SplitWeights Split(const CubicDigits& digits) {
  SplitWeights split{};
  const int taps[3] = {0, 2, 3};
  for (int i = 0; i < 3; ++i) {
    auto digit = [&](int place) {
      return static_cast<std::int8_t>(static_cast<std::uint32_t>(digits.packed[place]) >>
                                      (8 * taps[i]));
    };
    const int weight = digit(0) * 16384 + digit(1) * 128 + digit(2);
    const int high = (weight + 32768) >> 16;
    split.high[i] = static_cast<std::int16_t>(high);
    split.low[i] = static_cast<std::int16_t>(weight - high * 65536);
  }
  return split;
}

// The lanes of a block whose first answer is not certain (apart[l] not zero from bit 20 up)
// computed again by the formula: a few lanes of one block in eight.
void FixLanes(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
              const std::uint8_t* r3, double t, const std::int32_t* apart, std::uint8_t* bytes) {
  for (int l = 0; l < kLanes; ++l) {
    if ((apart[l] >> kFractionBits) != 0) bytes[l] = CubicSample(r0[l], r1[l], r2[l], r3[l], t);
  }
}

// Thirty-two samples into out. The first answers V = sum of p_k x W_k are written as
// p1 x 2^20 + sum over k != 1 of d_k x W_k with d_k = p_k - p1 (the weights sum to 2^20); the
// high part p1 x 16 + sum of d_k x high_k lies within +-9,200, a 16-bit sum. A lane whose
// V - S and V + S (S = |d_0| + |d_2| + |d_3|) differ in their whole part is computed again by
// the formula; about one in a hundred of a photograph's are, one in eight blocks has one.
inline void CombineBlock(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                         const std::uint8_t* r3, const SplitWeights& w, double t,
                         std::uint8_t* out) {
  std::int16_t d0[kLanes], d2[kLanes], d3[kLanes], high[kLanes], margin[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    d0[l] = static_cast<std::int16_t>(r0[l] - r1[l]);
    d2[l] = static_cast<std::int16_t>(r2[l] - r1[l]);
    d3[l] = static_cast<std::int16_t>(r3[l] - r1[l]);
  }
  for (int l = 0; l < kLanes; ++l) {
    high[l] = static_cast<std::int16_t>(r1[l] * 16 + d0[l] * w.high[0] + d2[l] * w.high[1] +
                                        d3[l] * w.high[2]);
  }
  for (int l = 0; l < kLanes; ++l) {
    const int a0 = d0[l] < 0 ? -d0[l] : d0[l];
    const int a2 = d2[l] < 0 ? -d2[l] : d2[l];
    const int a3 = d3[l] < 0 ? -d3[l] : d3[l];
    margin[l] = static_cast<std::int16_t>(a0 + a2 + a3);
  }
  std::int32_t v[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    const std::uint32_t top = static_cast<std::uint32_t>(static_cast<std::uint16_t>(high[l])) << 16;
    v[l] = static_cast<std::int32_t>(top) + d0[l] * std::int32_t{w.low[0]} +
           d2[l] * std::int32_t{w.low[1]} + d3[l] * std::int32_t{w.low[2]};
  }
  // Not zero from bit 20 up where a lane's answer is not certain.
  std::int32_t apart[kLanes];
  std::int32_t anyApart = 0;
  for (int l = 0; l < kLanes; ++l) {
    apart[l] = (v[l] - margin[l]) ^ (v[l] + margin[l]);
    anyApart |= apart[l];
  }
  // The levels lie within -64 .. 319, so 16 bits hold them before they are limited to 0..255;
  // the bytes go through a local array, which the compiler knows overlaps no input.
  std::int16_t level[kLanes];
  for (int l = 0; l < kLanes; ++l) level[l] = static_cast<std::int16_t>(v[l] >> kFractionBits);
  std::uint8_t bytes[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    bytes[l] = static_cast<std::uint8_t>(level[l] < 0 ? 0 : (level[l] > 255 ? 255 : level[l]));
  }
  if ((anyApart >> kFractionBits) != 0) FixLanes(r0, r1, r2, r3, t, apart, bytes);
  std::memcpy(out, bytes, kLanes);
}

// Thirty-two samples at a fraction NearOne into out, with NearOne's answer; the lanes whose taps
// leave it to the formula are computed by it.
inline void CombineNearOne(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                           const std::uint8_t* r3, double t, std::uint8_t* out) {
  std::uint8_t bytes[kLanes];
  std::int16_t k[kLanes];
  std::uint8_t open[kLanes];
  std::uint8_t anyOpen = 0;
  for (int l = 0; l < kLanes; ++l) k[l] = static_cast<std::int16_t>(3 * r1[l] - 2 * r2[l] - r0[l]);
  for (int l = 0; l < kLanes; ++l) {
    const bool below = r3[l] > r1[l] || (r3[l] == r1[l] && k[l] < 0);
    bytes[l] = static_cast<std::uint8_t>(below && r2[l] > 0 ? r2[l] - 1 : r2[l]);
    const bool flat = r0[l] == r1[l] && r2[l] == r1[l];
    open[l] = static_cast<std::uint8_t>(r3[l] == r1[l] && k[l] == 0 && !flat);
    anyOpen |= open[l];
  }
  if (anyOpen != 0) {
    for (int l = 0; l < kLanes; ++l) {
      if (open[l] != 0) bytes[l] = CubicSample(r0[l], r1[l], r2[l], r3[l], t);
    }
  }
  std::memcpy(out, bytes, kLanes);
}

}  // namespace

void CombineRows(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                 const std::uint8_t* r3, double t, std::uint8_t* out, int count) {
  if (t == 0.0) {
    // The formula gives p1 itself.
    std::memcpy(out, r1, static_cast<std::size_t>(count));
    return;
  }
  if (count < kLanes) {
    for (int x = 0; x < count; ++x) out[x] = CubicSample(r0[x], r1[x], r2[x], r3[x], t);
    return;
  }
  const bool nearOne = NearOne(t);
  const SplitWeights w = Split(MakeCubicDigits(t));
  const int last = count - kLanes;
  for (int x = 0;; x += kLanes) {
    // The last block again, overlapping: the inputs are other rows, so equal bytes are rewritten.
    const int at = x < last ? x : last;
    if (nearOne) {
      CombineNearOne(r0 + at, r1 + at, r2 + at, r3 + at, t, out + at);
    } else {
      CombineBlock(r0 + at, r1 + at, r2 + at, r3 + at, w, t, out + at);
    }
    if (at == last) break;
  }
}

void ResampleStrip(const std::uint8_t* strip, int stride, const std::int32_t* base, const double* t,
                   const CubicDigits* digits, int columns, int lanes, std::uint8_t* out,
                   int outStride) {
  // Lanes past `lanes` read the next columns and write into the next output column, which is
  // written after; the strips have room after their last column.
  for (int j = 0; j < columns; ++j) {
    const std::uint8_t* taps = strip + static_cast<std::ptrdiff_t>(base[j]) * stride;
    std::uint8_t* o = out + static_cast<std::ptrdiff_t>(j) * outStride;
    if (t[j] == 0.0) {
      std::memcpy(o, taps + stride, static_cast<std::size_t>(lanes));
      continue;
    }
    if (NearOne(t[j])) {
      for (int at = 0; at < lanes; at += kLanes) {
        CombineNearOne(taps + at, taps + stride + at, taps + 2 * stride + at,
                       taps + 3 * stride + at, t[j], o + at);
      }
      continue;
    }
    const SplitWeights w = Split(digits[j]);
    for (int at = 0; at < lanes; at += kLanes) {
      CombineBlock(taps + at, taps + stride + at, taps + 2 * stride + at, taps + 3 * stride + at,
                   w, t[j], o + at);
    }
  }
}

}  // namespace portable
}  // namespace kob
