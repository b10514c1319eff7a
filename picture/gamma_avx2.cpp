// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/gamma_kernels.h"

#if KOB_X86_GAMMA_KERNELS
#include <immintrin.h>

namespace kob {

namespace {

// A block is 96 bytes: each 128-bit lane of three vectors holds 48 consecutive bytes (16 pixels),
// lane 0 the first 48 and lane 1 the next, so that both lanes of a vector share one layout.
constexpr std::size_t kBlockBytes = 96;

// In each 48 bytes, byte j of vector s is byte 16 s + j, of channel (s + j) mod 3 since 16 is 1
// mod 3. So each channel has exactly one byte at every place j: blending the three vectors by
// place gathers one channel's 16 bytes, which one pshufb puts in order (byte k of the plane is
// byte 3 k + c, at place (3 k + c) mod 16), and the reverse pshufb and blends weave them back.
struct PlaneMasks {
  std::uint8_t fromSecond[3][16];  // [channel c][place j]: 0x80 where c's byte j is in vector 1
  std::uint8_t fromThird[3][16];   // ... where it is in vector 2
  std::uint8_t gather[3][16];      // [c][k]: the place of the plane's byte k
  std::uint8_t scatter[3][16];     // [c][j]: the plane byte that belongs at place j
  std::uint8_t second[3][16];      // [vector s][j]: 0x80 where place j is of channel s + 1 mod 3
  std::uint8_t third[3][16];       // ... of channel s + 2 mod 3
};
constexpr PlaneMasks MakePlaneMasks() {
  PlaneMasks m{};
  for (int c = 0; c < 3; ++c) {
    for (int j = 0; j < 16; ++j) {
      const int s = ((c - j) % 3 + 3) % 3;
      m.fromSecond[c][j] = (s == 1) ? 0x80 : 0;
      m.fromThird[c][j] = (s == 2) ? 0x80 : 0;
      m.gather[c][j] = static_cast<std::uint8_t>((3 * j + c) % 16);
      m.scatter[c][(3 * j + c) % 16] = static_cast<std::uint8_t>(j);
    }
  }
  for (int s = 0; s < 3; ++s) {
    for (int j = 0; j < 16; ++j) {
      const int c = (s + j) % 3;
      m.second[s][j] = (c == (s + 1) % 3) ? 0x80 : 0;
      m.third[s][j] = (c == (s + 2) % 3) ? 0x80 : 0;
    }
  }
  return m;
}
constexpr PlaneMasks kPlanes = MakePlaneMasks();

// The sixteen 16-byte slices of a table (slice h: the entries 16 h .. 16 h + 15) as steps:
// pshufb looks up the low four bits of an index and gives 0 when its top bit is set, and the
// steps' results are XORed. Counted down by 16 (wrapping) at each step, an index x < 128 of top
// nibble h is live for steps 0 .. h of the first path; x >= 128 is first raised to 0xF0 | its
// low nibble, which is never live there. The second path counts down x with its top bit
// flipped: live for steps 0 .. h - 8 when h >= 8, and for steps h + 1 .. 7 when h < 8. So the
// second path's steps alone give slices 8 .. 15, and the first path's make up the rest.
struct Steps {
  std::uint8_t low[8][16];
  std::uint8_t high[8][16];
};
Steps MakeSteps(const std::uint8_t* table) {
  Steps steps{};
  for (int l = 0; l < 16; ++l) {
    auto entry = [&](int h) { return table[16 * h + l]; };
    for (int i = 0; i < 8; ++i) {
      steps.high[i][l] = static_cast<std::uint8_t>(entry(8 + i) ^ (i == 0 ? 0 : entry(7 + i)));
    }
    // What the first path must give for top nibble h < 8: the entry less the second path's
    // steps h + 1 .. 7.
    std::uint8_t rest[8];
    for (int h = 0; h < 8; ++h) {
      std::uint8_t value = entry(h);
      for (int i = h + 1; i < 8; ++i) value = static_cast<std::uint8_t>(value ^ steps.high[i][l]);
      rest[h] = value;
    }
    for (int i = 0; i < 8; ++i) {
      steps.low[i][l] = static_cast<std::uint8_t>(rest[i] ^ (i == 0 ? 0 : rest[i - 1]));
    }
  }
  return steps;
}

}  // namespace

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

inline __attribute__((always_inline)) __m256i Broadcast(const std::uint8_t* sixteen) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sixteen)));
}

inline __attribute__((always_inline)) __m256i LoadLanes(const std::uint8_t* low,
                                                        const std::uint8_t* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

inline __attribute__((always_inline)) void StoreLanes(std::uint8_t* low, std::uint8_t* high,
                                                      __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(high), _mm256_extracti128_si256(v, 1));
}

// Two vectors of one channel at a time, so that each slice loaded serves both. Plain
// subtraction rather than a saturating one: the processors run it on more of their units.
inline __attribute__((always_inline)) void Lookup2(__m256i& x0, __m256i& x1, const Steps& steps) {
  const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i raise = _mm256_set1_epi8(0x70);
  const __m256i sixteen = _mm256_set1_epi8(16);
  const __m256i zero = _mm256_setzero_si256();
  __m256i low0 = _mm256_or_si256(x0, _mm256_and_si256(_mm256_cmpgt_epi8(zero, x0), raise));
  __m256i low1 = _mm256_or_si256(x1, _mm256_and_si256(_mm256_cmpgt_epi8(zero, x1), raise));
  __m256i high0 = _mm256_xor_si256(x0, flip), high1 = _mm256_xor_si256(x1, flip);
  __m256i r0 = _mm256_setzero_si256(), r1 = _mm256_setzero_si256();
  for (int i = 0; i < 8; ++i) {
    const __m256i a = Broadcast(steps.low[i]);
    r0 = _mm256_xor_si256(r0, _mm256_shuffle_epi8(a, low0));
    r1 = _mm256_xor_si256(r1, _mm256_shuffle_epi8(a, low1));
    const __m256i b = Broadcast(steps.high[i]);
    r0 = _mm256_xor_si256(r0, _mm256_shuffle_epi8(b, high0));
    r1 = _mm256_xor_si256(r1, _mm256_shuffle_epi8(b, high1));
    low0 = _mm256_sub_epi8(low0, sixteen);
    low1 = _mm256_sub_epi8(low1, sixteen);
    high0 = _mm256_sub_epi8(high0, sixteen);
    high1 = _mm256_sub_epi8(high1, sixteen);
    // Left to itself GCC hoists every lookup ahead of the sums and spills them to the stack;
    // this empty statement keeps each step's sum and indices in registers, in order.
    __asm__("" : "+x"(r0), "+x"(r1), "+x"(low0), "+x"(low1), "+x"(high0), "+x"(high1));
  }
  x0 = r0;
  x1 = r1;
}

inline __attribute__((always_inline)) void Split(const std::uint8_t* at, __m256i (&plane)[3]) {
  __m256i v[3];
  for (int s = 0; s < 3; ++s) v[s] = LoadLanes(at + 16 * s, at + 48 + 16 * s);
  for (int c = 0; c < 3; ++c) {
    const __m256i mixed = _mm256_blendv_epi8(
        _mm256_blendv_epi8(v[0], v[1], Broadcast(kPlanes.fromSecond[c])), v[2],
        Broadcast(kPlanes.fromThird[c]));
    plane[c] = _mm256_shuffle_epi8(mixed, Broadcast(kPlanes.gather[c]));
  }
}

inline __attribute__((always_inline)) void Join(const __m256i (&plane)[3], std::uint8_t* at) {
  __m256i placed[3];
  for (int c = 0; c < 3; ++c) {
    placed[c] = _mm256_shuffle_epi8(plane[c], Broadcast(kPlanes.scatter[c]));
  }
  for (int s = 0; s < 3; ++s) {
    const __m256i w = _mm256_blendv_epi8(
        _mm256_blendv_epi8(placed[s], placed[(s + 1) % 3], Broadcast(kPlanes.second[s])),
        placed[(s + 2) % 3], Broadcast(kPlanes.third[s]));
    StoreLanes(at + 16 * s, at + 48 + 16 * s, w);
  }
}

}  // namespace

// Two blocks at a time are split into a plane per channel, each plane looked up in its
// channel's table by sixteen pshufb steps, and the planes woven back.
void ApplyGammaAvx2(std::uint8_t* bytes, std::size_t count, const GammaTables& tables) {
  const Steps steps[3] = {MakeSteps(tables.blue.data()), MakeSteps(tables.green.data()),
                          MakeSteps(tables.red.data())};
  std::size_t k = 0;
  for (; k + 2 * kBlockBytes <= count; k += 2 * kBlockBytes) {
    __m256i first[3], second[3];
    Split(bytes + k, first);
    Split(bytes + k + kBlockBytes, second);
    // One channel at a time: unrolled over all three, the lookups would not fit the registers.
#pragma GCC unroll 1
    for (int c = 0; c < 3; ++c) Lookup2(first[c], second[c], steps[c]);
    Join(first, bytes + k);
    Join(second, bytes + k + kBlockBytes);
  }
  ApplyGammaPortable(bytes + k, count - k, tables);
}

#pragma GCC pop_options

}  // namespace kob

#endif
