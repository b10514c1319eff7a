// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "picture/resample_sets.h"

namespace kob {

namespace {

// Sixteen bytes in a vector of the compiler's own, which GCC and Clang turn into the vector
// instructions of any processor (SSE2's unpacks, NEON's zips): the transposes of the strips are
// then vector code wherever the kernels run, an arm64 build's portable set too.
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));

// Byte i of the interleave of a and b by pieces of kWidth bytes (b's bytes numbered 16..31), from
// their low halves or, with kHigh, their high ones: what the unpack instructions do.
template <int kWidth, bool kHigh>
constexpr int InterleavedByte(int i) {
  const int piece = i / kWidth;
  return (piece % 2) * 16 + (kHigh ? 8 : 0) + (piece / 2) * kWidth + i % kWidth;
}

template <int kWidth, bool kHigh, std::size_t... kI>
inline Bytes16 Interleave(Bytes16 a, Bytes16 b, std::index_sequence<kI...>) {
  return __builtin_shufflevector(a, b, InterleavedByte<kWidth, kHigh>(kI)...);
}

template <int kWidth>
inline Bytes16 Low(Bytes16 a, Bytes16 b) {
  return Interleave<kWidth, false>(a, b, std::make_index_sequence<16>());
}
template <int kWidth>
inline Bytes16 High(Bytes16 a, Bytes16 b) {
  return Interleave<kWidth, true>(a, b, std::make_index_sequence<16>());
}

}  // namespace

// Sixteen rows of sixteen bytes turned into sixteen columns: interleaving pairs of rows by bytes,
// then by 2, 4 and 8 bytes.
void Transpose16x16(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride) {
  Bytes16 r[16], s[16];
  for (int i = 0; i < 16; ++i) std::memcpy(&r[i], src + i * srcStride, sizeof r[i]);
  for (int k = 0; k < 8; ++k) {
    s[k] = Low<1>(r[2 * k], r[2 * k + 1]);       // columns 0..7, rows 2k, 2k+1
    s[k + 8] = High<1>(r[2 * k], r[2 * k + 1]);  // columns 8..15
  }
  for (int h = 0; h < 16; h += 8) {
    for (int k = 0; k < 4; ++k) {
      r[h + k] = Low<2>(s[h + 2 * k], s[h + 2 * k + 1]);       // 4 columns, rows 4k..
      r[h + k + 4] = High<2>(s[h + 2 * k], s[h + 2 * k + 1]);  // the next 4 columns
    }
  }
  for (int g = 0; g < 16; g += 4) {
    s[g] = Low<4>(r[g], r[g + 1]);           // 2 columns, rows 0..7
    s[g + 1] = High<4>(r[g], r[g + 1]);      // the next 2 columns, rows 0..7
    s[g + 2] = Low<4>(r[g + 2], r[g + 3]);   // 2 columns, rows 8..15
    s[g + 3] = High<4>(r[g + 2], r[g + 3]);
  }
  // Group g/4 holds columns: half h (0 or 8) + 4 x (g/4 % 2) + 0..3.
  for (int g = 0; g < 16; g += 4) {
    const int first = (g / 8) * 8 + ((g / 4) % 2) * 4;
    const Bytes16 columns[4] = {Low<8>(s[g], s[g + 2]), High<8>(s[g], s[g + 2]),
                                Low<8>(s[g + 1], s[g + 3]), High<8>(s[g + 1], s[g + 3])};
    for (int k = 0; k < 4; ++k) {
      std::memcpy(dst + (first + k) * dstStride, &columns[k], sizeof columns[k]);
    }
  }
}

}  // namespace kob
