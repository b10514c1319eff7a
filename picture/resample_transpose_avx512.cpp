// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/resample_sets.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" vector, which its own
// -Wuninitialized and -Wmaybe-uninitialized report wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

namespace kob {

// Four 16 x 16 transpositions at once, one in each 128-bit lane of sixteen 64-byte rows.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
void Transpose16x64(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride) {
  __m512i r[16], s[16];
  // The loads need no alignment but read 64 full bytes from every row. All sixteen rows are in
  // registers before the first store.
  for (int i = 0; i < 16; ++i) r[i] = _mm512_loadu_si512(src + i * srcStride);
  for (int k = 0; k < 8; ++k) {
    // The unpacks work inside each 128-bit lane, so lane n only ever holds source columns 16 n to
    // 16 n + 15.
    s[k] = _mm512_unpacklo_epi8(r[2 * k], r[2 * k + 1]);
    s[k + 8] = _mm512_unpackhi_epi8(r[2 * k], r[2 * k + 1]);
  }
  for (int h = 0; h < 16; h += 8) {
    for (int k = 0; k < 4; ++k) {
      // Each pass reads one array and writes the other, so no input is overwritten while a later
      // step still needs it. Here r[h + k] gets columns h to h + 3 of each lane, rows 4 k to 4 k +
      // 3.
      r[h + k] = _mm512_unpacklo_epi16(s[h + 2 * k], s[h + 2 * k + 1]);
      r[h + k + 4] = _mm512_unpackhi_epi16(s[h + 2 * k], s[h + 2 * k + 1]);
    }
  }
  for (int g = 0; g < 16; g += 4) {
    // The pairs s[g], s[g + 2] and s[g + 1], s[g + 3] hold the same columns, rows 0 to 7 and 8 to
    // 15.
    s[g] = _mm512_unpacklo_epi32(r[g], r[g + 1]);
    s[g + 1] = _mm512_unpackhi_epi32(r[g], r[g + 1]);
    s[g + 2] = _mm512_unpacklo_epi32(r[g + 2], r[g + 3]);
    s[g + 3] = _mm512_unpackhi_epi32(r[g + 2], r[g + 3]);
  }
  for (int g = 0; g < 16; g += 4) {
    // For g = 12 this is 8 + 4 = 12.
    const int first = (g / 8) * 8 + ((g / 4) % 2) * 4;
    const __m512i c[4] = {
        _mm512_unpacklo_epi64(s[g], s[g + 2]), _mm512_unpackhi_epi64(s[g], s[g + 2]),
        _mm512_unpacklo_epi64(s[g + 1], s[g + 3]), _mm512_unpackhi_epi64(s[g + 1], s[g + 3])};
    for (int k = 0; k < 4; ++k) {
      std::uint8_t* column = dst + (first + k) * dstStride;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(column), _mm512_castsi512_si128(c[k]));
      // The lanes' columns lie 16 apart: with g = 4 and k = 1 the four stores write columns 5, 21,
      // 37 and 53, sixteen bytes each.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(column + 16 * dstStride),
                       _mm512_extracti32x4_epi32(c[k], 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(column + 32 * dstStride),
                       _mm512_extracti32x4_epi32(c[k], 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(column + 48 * dstStride),
                       _mm512_extracti32x4_epi32(c[k], 3));
    }
  }
}
#pragma GCC pop_options

}  // namespace kob

#endif
