// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/saturation_kernels.h"

#if KOB_X86_SATURATION_KERNELS
#include <immintrin.h>

#include <cstring>

#include "picture/saturation_sectors.h"

namespace kob {

namespace {

// A step is 8 pixels, 24 bytes, read as the 16 bytes at 0 and the 16 at 8 (pixels 4 to 7 at
// places 4 to 15), written as 16 bytes and 8: nothing outside the 24 is touched.
constexpr std::size_t kStepPixels = 8;

// Every pixel ends with v, p, q or t in each channel, by its sector. The four are truncated
// into two vectors of bytes, (v, p) and (q, t) of the step's 8 pixels, and each output byte
// taken from them by pshufb at a place looked up from its pixel's sector and its channel.
//
// Channel c in sector n takes what channel 0 takes in sector (n + 4 c) mod 6, so one pshufb
// table of 14 entries, indexed by n + 4 c, serves the three channels. An entry is the place of
// the value's first pixel in its vector, with the top bit set for (q, t): pshufb gives 0 from
// the vector where the top bit is set, and the other vector is read with the bit flipped.
constexpr std::uint8_t PlaceOf(SectorValue value) {
  switch (value) {
    case SectorValue::v:
      return 0x00;
    case SectorValue::p:
      return 0x08;
    case SectorValue::q:
      return 0x80;
    case SectorValue::t:
      return 0x88;
  }
  return 0;
}

struct Masks {
  std::uint8_t spread[3][2][16];  // [c][h]: byte c of pixel j of half h to int32 lane j
  std::uint8_t pixelOf[2][16];    // [w][k]: the pixel of place k of output vector w (16, then 8)
  std::uint8_t fourC[2][16];      // [w][k]: 4 x its channel
  std::uint8_t places[16];        // [n + 4 c]: PlaceOf the value channel c takes in sector n
};
constexpr Masks MakeMasks() {
  Masks m{};
  for (int c = 0; c < 3; ++c) {
    for (int h = 0; h < 2; ++h) {
      for (int k = 0; k < 16; ++k) m.spread[c][h][k] = 0x80;
      for (int j = 0; j < 4; ++j) {
        m.spread[c][h][4 * j] = static_cast<std::uint8_t>(4 * h + 3 * j + c);
      }
    }
  }
  for (int w = 0; w < 2; ++w) {
    for (int k = 0; k < 16; ++k) {
      const int byte = 16 * w + k;
      m.pixelOf[w][k] = byte < 24 ? static_cast<std::uint8_t>(byte / 3) : 0x80;
      m.fourC[w][k] = byte < 24 ? static_cast<std::uint8_t>(4 * (byte % 3)) : 0;
    }
  }
  for (int k = 0; k < 16; ++k) m.places[k] = PlaceOf(kSectorValues[k % 6][0]);
  return m;
}
constexpr Masks kMasks = MakeMasks();

constexpr bool OneTableServesEveryChannel() {
  for (int c = 0; c < 3; ++c) {
    for (int n = 0; n < 6; ++n) {
      if (kMasks.places[n + 4 * c] != PlaceOf(kSectorValues[n][c])) return false;
    }
  }
  return true;
}
static_assert(OneTableServesEveryChannel());

}  // namespace

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

inline __attribute__((always_inline)) __m128i Load16(const std::uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline __attribute__((always_inline)) __m128i Truncate255(__m256d x) {
  return _mm256_cvttpd_epi32(_mm256_mul_pd(x, _mm256_set1_pd(255.0)));
}

// What each four pixels give: the truncated v, p, q and t and each pixel's sector, in int32
// lanes.
struct Four {
  __m128i v, p, q, t, sector;
};

// AdjustSaturation up to the choice of values on four pixels, their channels in the int32
// lanes of i1, i2 and i3. Every branch is computed and the lanes pick their own; divisions by
// a zero delta in grey lanes give values that those lanes never keep.
inline __attribute__((always_inline)) Four AdjustFour(__m128i i1, __m128i i2, __m128i i3,
                                                      __m256d s) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d level = _mm256_set1_pd(kSaturationLevel);
  const __m256d a = _mm256_mul_pd(_mm256_cvtepi32_pd(i1), level);
  const __m256d b = _mm256_mul_pd(_mm256_cvtepi32_pd(i2), level);
  const __m256d c = _mm256_mul_pd(_mm256_cvtepi32_pd(i3), level);
  // vmaxpd and vminpd give their second operand on a tie, the same value as the program's
  // choice: none of these is NaN or -0.
  const __m256d m = _mm256_max_pd(b, c);
  const __m256d v = _mm256_max_pd(a, m);
  const __m256d mn = _mm256_min_pd(a, _mm256_min_pd(b, c));
  const __m256d delta = _mm256_sub_pd(v, mn);
  // "Saturation is zero", "v equals a" and "v equals b" as order tests, as the portable set has.
  const __m256d grey = _mm256_cmp_pd(mn, v, _CMP_EQ_OQ);
  const __m256d maxA = _mm256_cmp_pd(a, m, _CMP_GE_OQ);
  const __m256d maxB = _mm256_andnot_pd(maxA, _mm256_cmp_pd(b, c, _CMP_GE_OQ));
  const __m256d saturation = _mm256_div_pd(delta, v);
  // The hue's two quotients: (v - c, v - b) when a is the maximum, (v - a, v - c) when b is,
  // else (v - b, v - a); the channel is chosen before the subtraction, which is the same.
  const __m256d firstOf = _mm256_blendv_pd(_mm256_blendv_pd(b, a, maxB), c, maxA);
  const __m256d secondOf = _mm256_blendv_pd(_mm256_blendv_pd(a, c, maxB), b, maxA);
  const __m256d difference = _mm256_sub_pd(_mm256_div_pd(_mm256_sub_pd(v, firstOf), delta),
                                           _mm256_div_pd(_mm256_sub_pd(v, secondOf), delta));
  const __m256d offset = _mm256_blendv_pd(_mm256_set1_pd(4.0), _mm256_set1_pd(2.0), maxB);
  __m256d hue = _mm256_blendv_pd(_mm256_add_pd(difference, offset), difference, maxA);

  __m256d scaled = _mm256_min_pd(_mm256_mul_pd(s, saturation), one);
  hue = _mm256_blendv_pd(hue, _mm256_add_pd(hue, _mm256_set1_pd(6.0)),
                         _mm256_cmp_pd(hue, _mm256_setzero_pd(), _CMP_LT_OQ));
  // A grey lane gets hue 0 and scaled 0, so that p, q and t are all its v.
  hue = _mm256_andnot_pd(grey, hue);
  scaled = _mm256_andnot_pd(grey, scaled);
  // The hue less its integer part, exactly hue - (double)(int)hue for a hue in [0, 6].
  const __m256d f =
      _mm256_sub_pd(hue, _mm256_round_pd(hue, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
  const __m256d p = _mm256_mul_pd(_mm256_sub_pd(one, scaled), v);
  const __m256d q = _mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(scaled, f)), v);
  const __m256d t =
      _mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(scaled, _mm256_sub_pd(one, f))), v);
  return {Truncate255(v), Truncate255(p), Truncate255(q), Truncate255(t), _mm256_cvttpd_epi32(hue)};
}

// Two fours' int32 lanes as 16 bytes, the first's then the second's: values of 0 to 255 pass
// the saturating packs unchanged.
inline __attribute__((always_inline)) __m128i Bytes(__m128i first0, __m128i first1, __m128i second0,
                                                    __m128i second1) {
  return _mm_packus_epi16(_mm_packs_epi32(first0, first1), _mm_packs_epi32(second0, second1));
}

inline __attribute__((always_inline)) void AdjustStep(std::uint8_t* triples, __m256d s) {
  const __m128i in[2] = {Load16(triples), Load16(triples + 8)};
  Four four[2];
  for (int h = 0; h < 2; ++h) {
    four[h] = AdjustFour(_mm_shuffle_epi8(in[h], Load16(kMasks.spread[0][h])),
                         _mm_shuffle_epi8(in[h], Load16(kMasks.spread[1][h])),
                         _mm_shuffle_epi8(in[h], Load16(kMasks.spread[2][h])), s);
  }
  const __m128i vp = Bytes(four[0].v, four[1].v, four[0].p, four[1].p);
  const __m128i qt = Bytes(four[0].q, four[1].q, four[0].t, four[1].t);
  // A hue of exactly 6 (sector 6) is written as sector 5, whose values it gives with f = 0.
  const __m128i sectors = _mm_min_epu8(
      Bytes(four[0].sector, four[1].sector, four[0].sector, four[1].sector), _mm_set1_epi8(5));
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  __m128i out[2];
  for (int w = 0; w < 2; ++w) {
    const __m128i pixel = Load16(kMasks.pixelOf[w]);
    const __m128i sector = _mm_shuffle_epi8(sectors, pixel);
    const __m128i place = _mm_or_si128(
        _mm_shuffle_epi8(Load16(kMasks.places), _mm_add_epi8(sector, Load16(kMasks.fourC[w]))),
        pixel);
    out[w] =
        _mm_or_si128(_mm_shuffle_epi8(vp, place), _mm_shuffle_epi8(qt, _mm_xor_si128(place, flip)));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(triples), out[0]);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(triples + 16), out[1]);
}

}  // namespace

void AdjustSaturationAvx2(std::uint8_t* triples, std::size_t count, double s) {
  const __m256d factor = _mm256_set1_pd(s);
  std::size_t k = 0;
  for (; k + kStepPixels <= count; k += kStepPixels) AdjustStep(triples + 3 * k, factor);
  if (k == count) return;
  // The last pixels go through the same step on a copy, so every pixel takes the same path.
  std::uint8_t tail[3 * kStepPixels] = {};
  const std::size_t rest = count - k;
  std::memcpy(tail, triples + 3 * k, 3 * rest);
  AdjustStep(tail, factor);
  std::memcpy(triples + 3 * k, tail, 3 * rest);
}

#pragma GCC pop_options

}  // namespace kob

#endif
