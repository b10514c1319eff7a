// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/gamma_kernels.h"

#if KOB_X86_GAMMA_KERNELS
// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" vector, which its own
// -Wuninitialized and -Wmaybe-uninitialized report wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

namespace kob {

namespace {

// A block is 192 bytes, three vectors, the first period of 64 pixels that ends on a vector's end:
// byte j of vector v belongs to channel (64 v + j) mod 3.
constexpr std::size_t kBlockBytes = 192;

constexpr std::uint64_t ChannelLanes(int vector, int channel) {
  std::uint64_t lanes = 0;
  for (int j = 0; j < 64; ++j) {
    if ((64 * vector + j) % 3 == channel) lanes |= std::uint64_t{1} << j;
  }
  return lanes;
}

}  // namespace

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")

// A 256-byte table is four 64-byte vectors; vpermi2b looks up 128 of its bytes by the low seven
// bits of each index, the index's top bit choosing the half. Each byte is looked up once, under
// the mask of its channel and half, in the register that holds its index until then.
void ApplyGammaAvx512Vbmi(std::uint8_t* bytes, std::size_t count, const GammaTables& tables) {
  const std::uint8_t* channelTables[3] = {tables.blue.data(), tables.green.data(),
                                          tables.red.data()};
  __m512i table[3][4];
  for (int c = 0; c < 3; ++c) {
    for (int q = 0; q < 4; ++q) table[c][q] = _mm512_loadu_si512(channelTables[c] + 64 * q);
  }
  __mmask64 lanes[3][3];
  for (int v = 0; v < 3; ++v) {
    for (int c = 0; c < 3; ++c) lanes[v][c] = ChannelLanes(v, c);
  }
  std::size_t k = 0;
  for (; k + kBlockBytes <= count; k += kBlockBytes) {
    for (int v = 0; v < 3; ++v) {
      std::uint8_t* at = bytes + k + 64 * v;
      const __m512i x = _mm512_loadu_si512(at);
      const __mmask64 high = _mm512_movepi8_mask(x);
      __m512i r = x;
      for (int c = 0; c < 3; ++c) {
        r = _mm512_mask2_permutex2var_epi8(table[c][0], r, _kandn_mask64(high, lanes[v][c]),
                                           table[c][1]);
        r = _mm512_mask2_permutex2var_epi8(table[c][2], r, _kand_mask64(high, lanes[v][c]),
                                           table[c][3]);
      }
      _mm512_storeu_si512(at, r);
    }
  }
  ApplyGammaPortable(bytes + k, count - k, tables);
}

#pragma GCC pop_options

}  // namespace kob

#endif
