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

// The integer kernel on rows of interleaved pixels: each group of sixteen lanes picks its taps out
// of the 128-byte window with one two-vector byte permutation, and carries its own weights.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq,avx512vnni,avx512vbmi")
namespace avx512vnni {
#include "picture/resample_integer_512.inc"
}  // namespace avx512vnni

namespace avx512vbmi {

// Rows taken together for each block, so that its tables stay in registers while their input
// and output rows stay in the first-level cache.
constexpr int kRowGroup = 16;

inline __attribute__((always_inline)) void PickQuads(const std::uint8_t* window,
                                                     const __m512i (&index)[4],
                                                     __m512i (&quads)[4]) {
  const __m512i low = _mm512_loadu_si512(window);
  const __m512i high = _mm512_loadu_si512(window + 64);
  for (int q = 0; q < 4; ++q) quads[q] = _mm512_permutex2var_epi8(low, index[q], high);
}

void ResampleRows(const std::uint8_t* src, std::ptrdiff_t srcBytes, int rows,
                  const RowBlock* blocks, int blockCount, std::uint8_t* dst,
                  std::ptrdiff_t dstBytes) {
  for (int group = 0; group < rows; group += kRowGroup) {
    const int groupEnd = group + kRowGroup < rows ? group + kRowGroup : rows;
    for (int b = 0; b < blockCount; ++b) {
      const RowBlock& block = blocks[b];
      __m512i index[4];
      avx512vnni::Weights w[4];
      __mmask16 checked[4], nearOne[4];
      for (int q = 0; q < 4; ++q) {
        index[q] = _mm512_load_si512(block.index[q]);
        w[q] = {_mm512_load_si512(block.digits[q][0]), _mm512_load_si512(block.digits[q][1]),
                _mm512_load_si512(block.digits[q][2])};
        checked[q] = block.checked[q];
        nearOne[q] = block.nearOne[q];
      }
      const bool anyNearOne = (nearOne[0] | nearOne[1] | nearOne[2] | nearOne[3]) != 0;
      // As in CombineRows, the unsure groups are noted and computed again after the rows.
      int noted[4 * kRowGroup];
      int notes = 0;
      for (int r = group; r < groupEnd; ++r) {
        __m512i quads[4];
        __mmask16 unsure[4];
        std::uint8_t* out = dst + r * dstBytes + block.first;
        PickQuads(src + r * srcBytes + block.window, index, quads);
        if (anyNearOne) {
          avx512vnni::CombineQuads<true>(quads, w, checked, out, unsure, nearOne);
        } else {
          avx512vnni::CombineQuads(quads, w, checked, out, unsure);
        }
        for (int q = 0; q < 4; ++q) {
          noted[notes] = 4 * (r - group) + q;
          notes += unsure[q] != 0;
        }
      }
      for (int k = 0; k < notes; ++k) {
        const int r = group + (noted[k] >> 2), q = noted[k] & 3;
        __m512i quads[4];
        PickQuads(src + r * srcBytes + block.window, index, quads);
        avx512vnni::FixGroup(quads[q], _mm512_load_pd(block.fraction[q]),
                             _mm512_load_pd(block.fraction[q] + 8), q,
                             dst + r * dstBytes + block.first);
      }
    }
  }
}

}  // namespace avx512vbmi
#pragma GCC pop_options

}  // namespace kob

#endif
