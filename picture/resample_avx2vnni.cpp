// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The integer kernel on AVX-VNNI: each sum of four tap bytes times signed digits is one vpdpbusd
// on 256-bit registers.
#include "picture/resample_sets.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>

namespace kob {

#pragma GCC push_options
#pragma GCC target("avx2,avxvnni")
namespace avx2vnni {

inline __attribute__((always_inline)) __m256i DotBytes(__m256i acc, __m256i a, __m256i b) {
  return _mm256_dpbusd_avx_epi32(acc, a, b);
}

// V = ((sum of p_k x d0_k) x 2^7 + sum of p_k x d1_k) x 2^7 + sum of p_k x d2_k.
inline __attribute__((always_inline)) __m256i FirstAnswer(__m256i quad, __m256i d0, __m256i d1,
                                                          __m256i d2) {
  __m256i v = _mm256_dpbusd_avx_epi32(_mm256_setzero_si256(), quad, d0);
  v = _mm256_dpbusd_avx_epi32(_mm256_slli_epi32(v, 7), quad, d1);
  return _mm256_dpbusd_avx_epi32(_mm256_slli_epi32(v, 7), quad, d2);
}

#include "picture/resample_integer_256.inc"
#include "picture/resample_rows_256.inc"

}  // namespace avx2vnni
#pragma GCC pop_options

}  // namespace kob

#endif
