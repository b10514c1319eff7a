// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/saturation_kernels.h"

#if KOB_X86_SATURATION_KERNELS
// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" vector, which its own
// -Wuninitialized and -Wmaybe-uninitialized report wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "picture/saturation_sectors.h"

namespace kob {

namespace {

// A step is 16 pixels, 48 bytes, each channel two vectors of 8 doubles. The last pixels of a
// run take the same step under a mask, which leaves what follows the run.
constexpr std::size_t kStepPixels = 16;

// vpermb indices and tables. Every pixel ends with v, p, q or t in each channel, by its sector:
// the four are truncated into planes of 16 bytes and one vpermb per step takes each output
// byte from its plane, at an index looked up from the pixel's sector and the byte's channel.
struct Indices {
  std::uint8_t spread[3][64];      // byte c of pixel j to byte 4 j, the low byte of int32 lane j
  std::uint8_t planesVP[64];       // the low bytes of two int32 vectors to bytes 0-15, 16-31
  std::uint8_t planesQT[64];       // ... to bytes 32-47, 48-63
  std::uint8_t sectorOfByte[64];   // byte 3 j + c: the low byte of int32 lane j (pixel j's sector)
  std::uint8_t channelOfByte[64];  // byte 3 j + c: 8 c
  std::uint8_t pixelOfByte[64];    // byte 3 j + c: j
  std::uint8_t planeOf[64];        // entry 8 c + sector: 16 x the plane channel c takes
};
constexpr Indices MakeIndices() {
  Indices x{};
  for (int j = 0; j < 16; ++j) {
    for (int c = 0; c < 3; ++c) {
      x.spread[c][4 * j] = static_cast<std::uint8_t>(3 * j + c);
      x.sectorOfByte[3 * j + c] = static_cast<std::uint8_t>(4 * j);
      x.channelOfByte[3 * j + c] = static_cast<std::uint8_t>(8 * c);
      x.pixelOfByte[3 * j + c] = static_cast<std::uint8_t>(j);
    }
    x.planesVP[j] = static_cast<std::uint8_t>(4 * j);
    x.planesVP[16 + j] = static_cast<std::uint8_t>(64 + 4 * j);
    x.planesQT[32 + j] = static_cast<std::uint8_t>(4 * j);
    x.planesQT[48 + j] = static_cast<std::uint8_t>(64 + 4 * j);
  }
  for (int c = 0; c < 3; ++c) {
    for (int sector = 0; sector < 8; ++sector) {
      x.planeOf[8 * c + sector] =
          static_cast<std::uint8_t>(16 * static_cast<int>(kSectorValues[sector][c]));
    }
  }
  return x;
}
constexpr Indices kIndices = MakeIndices();
constexpr __mmask64 kLowBytesOfLanes = 0x1111111111111111;  // byte 4 j of every int32 lane j
constexpr __mmask64 kHighHalf = 0xFFFFFFFF00000000;

}  // namespace

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512vbmi")

namespace {

inline __attribute__((always_inline)) __m512i Load64(const std::uint8_t* bytes) {
  return _mm512_loadu_si512(bytes);
}

inline __attribute__((always_inline)) __m256i Truncate255(__m512d x) {
  return _mm512_cvttpd_epi32(_mm512_mul_pd(x, _mm512_set1_pd(255.0)));
}

// What each step of eight pixels gives: the truncated v, p, q and t and the sector of each
// pixel, in int32 lanes.
struct Eight {
  __m256i v, p, q, t, sector;
};

// AdjustSaturation up to the choice of values on eight pixels, their channels in the int32
// lanes of i1, i2 and i3. Every branch is computed and the lanes pick their own; divisions by
// a zero delta in grey lanes give values that those lanes never pick.
inline __attribute__((always_inline)) Eight AdjustEight(__m256i i1, __m256i i2, __m256i i3,
                                                        __m512d s) {
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d level = _mm512_set1_pd(kSaturationLevel);
  const __m512d a = _mm512_mul_pd(_mm512_cvtepi32_pd(i1), level);
  const __m512d b = _mm512_mul_pd(_mm512_cvtepi32_pd(i2), level);
  const __m512d c = _mm512_mul_pd(_mm512_cvtepi32_pd(i3), level);
  // vmaxpd and vminpd give their second operand on a tie, the same value as the program's
  // choice: none of these is NaN or -0.
  const __m512d m = _mm512_max_pd(b, c);
  const __m512d v = _mm512_max_pd(a, m);
  const __m512d mn = _mm512_min_pd(a, _mm512_min_pd(b, c));
  const __m512d delta = _mm512_sub_pd(v, mn);
  // "Saturation is zero", "v equals a" and "v equals b" as order tests, as the portable set has.
  const __mmask8 grey = _mm512_cmp_pd_mask(mn, v, _CMP_EQ_OQ);
  const __mmask8 maxA = _mm512_cmp_pd_mask(a, m, _CMP_GE_OQ);
  const __mmask8 maxB = static_cast<__mmask8>(~maxA & _mm512_cmp_pd_mask(b, c, _CMP_GE_OQ));
  const __m512d saturation = _mm512_div_pd(delta, v);
  // The hue's two quotients: (v - c, v - b) when a is the maximum, (v - a, v - c) when b is,
  // else (v - b, v - a); the channel is chosen before the subtraction, which is the same.
  const __m512d firstOf = _mm512_mask_blend_pd(maxA, _mm512_mask_blend_pd(maxB, b, a), c);
  const __m512d secondOf = _mm512_mask_blend_pd(maxA, _mm512_mask_blend_pd(maxB, a, c), b);
  const __m512d difference = _mm512_sub_pd(_mm512_div_pd(_mm512_sub_pd(v, firstOf), delta),
                                           _mm512_div_pd(_mm512_sub_pd(v, secondOf), delta));
  // The program adds 2 or 4 when b or c is the maximum, and 6 to a negative hue, which only a
  // maximum a can give (the others' lie in [1, 5]): one masked addition does both.
  const __mmask8 added = static_cast<__mmask8>(
      ~maxA | _mm512_cmp_pd_mask(difference, _mm512_setzero_pd(), _CMP_LT_OQ));
  const __m512d offset = _mm512_mask_blend_pd(
      maxA, _mm512_mask_blend_pd(maxB, _mm512_set1_pd(4.0), _mm512_set1_pd(2.0)),
      _mm512_set1_pd(6.0));
  const __m512d hue = _mm512_mask_add_pd(difference, added, difference, offset);

  const __m512d scaled = _mm512_min_pd(_mm512_mul_pd(s, saturation), one);
  const __m256i sector = _mm512_cvttpd_epi32(hue);
  // The hue less its integer part, exactly hue - (double)(int)hue for a hue in [0, 6].
  const __m512d f =
      _mm512_sub_pd(hue, _mm512_roundscale_pd(hue, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
  const __m512d p = _mm512_mul_pd(_mm512_sub_pd(one, scaled), v);
  const __m512d q = _mm512_mul_pd(_mm512_sub_pd(one, _mm512_mul_pd(scaled, f)), v);
  const __m512d t =
      _mm512_mul_pd(_mm512_sub_pd(one, _mm512_mul_pd(scaled, _mm512_sub_pd(one, f))), v);
  return {Truncate255(v), Truncate255(p), Truncate255(q), Truncate255(t),
          _mm256_mask_mov_epi32(sector, grey, _mm256_set1_epi32(kGreySector))};
}

inline __attribute__((always_inline)) __m512i Join(__m256i low, __m256i high) {
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The first `pixels` (1 to 16) pixels at `triples`, a whole step's 48 bytes written plainly
// and a shorter one's under a mask.
inline __attribute__((always_inline)) void AdjustStep(std::uint8_t* triples, std::size_t pixels,
                                                      __m512d s) {
  const __mmask64 bytes = (std::uint64_t{1} << (3 * pixels)) - 1;
  const __m512i in = _mm512_maskz_loadu_epi8(bytes, triples);
  __m512i lanes[3];
  for (int c = 0; c < 3; ++c) {
    lanes[c] = _mm512_maskz_permutexvar_epi8(kLowBytesOfLanes, Load64(kIndices.spread[c]), in);
  }
  const Eight low = AdjustEight(_mm512_castsi512_si256(lanes[0]), _mm512_castsi512_si256(lanes[1]),
                                _mm512_castsi512_si256(lanes[2]), s);
  const Eight high =
      AdjustEight(_mm512_extracti64x4_epi64(lanes[0], 1), _mm512_extracti64x4_epi64(lanes[1], 1),
                  _mm512_extracti64x4_epi64(lanes[2], 1), s);
  const __m512i planes = _mm512_mask_blend_epi8(
      kHighHalf,
      _mm512_permutex2var_epi8(Join(low.v, high.v), Load64(kIndices.planesVP), Join(low.p, high.p)),
      _mm512_permutex2var_epi8(Join(low.q, high.q), Load64(kIndices.planesQT),
                               Join(low.t, high.t)));
  const __m512i sectors =
      _mm512_permutexvar_epi8(Load64(kIndices.sectorOfByte), Join(low.sector, high.sector));
  const __m512i plane = _mm512_permutexvar_epi8(
      _mm512_or_si512(sectors, Load64(kIndices.channelOfByte)), Load64(kIndices.planeOf));
  const __m512i out =
      _mm512_permutexvar_epi8(_mm512_or_si512(plane, Load64(kIndices.pixelOfByte)), planes);
  // A masked store spans 64 bytes, over the start of the next step's load, which would then
  // wait for the whole step: a whole step is stored as 32 bytes and 16.
  if (pixels == kStepPixels) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(triples), _mm512_castsi512_si256(out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(triples + 32), _mm512_extracti32x4_epi32(out, 2));
  } else {
    _mm512_mask_storeu_epi8(triples, bytes, out);
  }
}

}  // namespace

void AdjustSaturationAvx512Vbmi(std::uint8_t* triples, std::size_t count, double s) {
  const __m512d factor = _mm512_set1_pd(s);
  std::size_t k = 0;
  for (; k + kStepPixels <= count; k += kStepPixels) {
    AdjustStep(triples + 3 * k, kStepPixels, factor);
  }
  if (k < count) AdjustStep(triples + 3 * k, count - k, factor);
}

#pragma GCC pop_options

}  // namespace kob

#endif
