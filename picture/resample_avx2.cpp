// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The integer kernel on AVX2: each sum of four tap bytes times signed digits is two multiply-adds,
// byte pairs into 16 bits (at most 2 x 255 x 64, so never saturated) and word pairs into 32 bits.
#include "picture/resample_sets.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>

namespace kob {

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {

inline __attribute__((always_inline)) __m256i DotBytes(__m256i acc, __m256i a, __m256i b) {
  const __m256i pairs = _mm256_maddubs_epi16(a, b);
  return _mm256_add_epi32(acc, _mm256_madd_epi16(pairs, _mm256_set1_epi16(1)));
}

// V = (sum of p_k x d0_k) x 2^14 + (sum of p_k x d1_k) x 2^7 + sum of p_k x d2_k, the powers of
// two put in by the word multiply-adds (each term under 2^31 in magnitude).
inline __attribute__((always_inline)) __m256i FirstAnswer(__m256i quad, __m256i d0, __m256i d1,
                                                          __m256i d2) {
  const __m256i high = _mm256_madd_epi16(_mm256_maddubs_epi16(quad, d0), _mm256_set1_epi16(16384));
  const __m256i middle = _mm256_madd_epi16(_mm256_maddubs_epi16(quad, d1), _mm256_set1_epi16(128));
  const __m256i low = _mm256_madd_epi16(_mm256_maddubs_epi16(quad, d2), _mm256_set1_epi16(1));
  return _mm256_add_epi32(_mm256_add_epi32(high, middle), low);
}

#include "picture/resample_integer_256.inc"
#include "picture/resample_rows_256.inc"

}  // namespace avx2
#pragma GCC pop_options

}  // namespace kob

#endif
