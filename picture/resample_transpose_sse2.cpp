// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/resample_sets.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>

namespace kob {

// Sixteen rows of sixteen bytes turned into sixteen columns: unpacking pairs of rows by bytes,
// then by 2, 4 and 8 bytes.
void Transpose16x16(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride) {
  __m128i r[16], s[16];
  for (int i = 0; i < 16; ++i) {
    r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * srcStride));
  }
  for (int k = 0; k < 8; ++k) {
    s[k] = _mm_unpacklo_epi8(r[2 * k], r[2 * k + 1]);      // columns 0..7, rows 2k, 2k+1
    s[k + 8] = _mm_unpackhi_epi8(r[2 * k], r[2 * k + 1]);  // columns 8..15
  }
  for (int h = 0; h < 16; h += 8) {
    for (int k = 0; k < 4; ++k) {
      r[h + k] = _mm_unpacklo_epi16(s[h + 2 * k], s[h + 2 * k + 1]);      // 4 columns, rows 4k..
      r[h + k + 4] = _mm_unpackhi_epi16(s[h + 2 * k], s[h + 2 * k + 1]);  // the next 4 columns
    }
  }
  for (int g = 0; g < 16; g += 4) {
    s[g] = _mm_unpacklo_epi32(r[g], r[g + 1]);          // 2 columns, rows 0..7
    s[g + 1] = _mm_unpackhi_epi32(r[g], r[g + 1]);      // the next 2 columns, rows 0..7
    s[g + 2] = _mm_unpacklo_epi32(r[g + 2], r[g + 3]);  // 2 columns, rows 8..15
    s[g + 3] = _mm_unpackhi_epi32(r[g + 2], r[g + 3]);
  }
  // Group g/4 holds columns: half h (0 or 8) + 4 x (g/4 % 2) + 0..3.
  for (int g = 0; g < 16; g += 4) {
    const int first = (g / 8) * 8 + ((g / 4) % 2) * 4;
    const __m128i c0 = _mm_unpacklo_epi64(s[g], s[g + 2]);
    const __m128i c1 = _mm_unpackhi_epi64(s[g], s[g + 2]);
    const __m128i c2 = _mm_unpacklo_epi64(s[g + 1], s[g + 3]);
    const __m128i c3 = _mm_unpackhi_epi64(s[g + 1], s[g + 3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (first + 0) * dstStride), c0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (first + 1) * dstStride), c1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (first + 2) * dstStride), c2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (first + 3) * dstStride), c3);
  }
}

}  // namespace kob

#endif
