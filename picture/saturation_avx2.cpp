// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/saturation_kernels.h"

#if KOB_X86_SATURATION_KERNELS
#include <immintrin.h>

#include <cstring>

#include "picture/saturation_sectors.h"

namespace kob {

namespace {

// A step is 8 pixels, 24 bytes, read as the 16 bytes at 0 and the 16 at 8 (pixels 4 to 7 at places
// 4 to 15), written as 16 bytes and 8: nothing outside the 24 is touched.
constexpr std::size_t kStepPixels = 8;

// Every pixel's maximum channels end as v, its minimum ones as p and the one between as the ramp, q
// in odd sectors and t in even ones; a grey pixel's channels are all its maximum. So a step
// computes the three values in doubles with the program's operations, truncates them, and each
// channel takes its own by comparing its byte with the pixel's maximum and minimum.
struct Masks {
  std::uint8_t spread[3][32];  // [c]: byte c of pixel j to int32 lane j (pixels 4-7 at 8 + 3 j)
  std::uint8_t gather[32];     // in each 128-bit half, the low 3 bytes of its four int32 lanes
  std::int32_t order[8];       // the two halves' 12 bytes together at the start
};
constexpr Masks MakeMasks() {
  Masks m{};
  for (int c = 0; c < 3; ++c) {
    for (int h = 0; h < 2; ++h) {
      for (int k = 0; k < 16; ++k) m.spread[c][16 * h + k] = 0x80;
      for (int j = 0; j < 4; ++j) {
        m.spread[c][16 * h + 4 * j] = static_cast<std::uint8_t>(4 * h + 3 * j + c);
      }
    }
  }
  for (int h = 0; h < 2; ++h) {
    for (int k = 0; k < 16; ++k) {
      m.gather[16 * h + k] = static_cast<std::uint8_t>(k < 12 ? 4 * (k / 3) + k % 3 : 0x80);
    }
  }
  constexpr std::int32_t kOrder[8] = {0, 1, 2, 4, 5, 6, 3, 7};
  for (int k = 0; k < 8; ++k) m.order[k] = kOrder[k];
  return m;
}
constexpr Masks kMasks = MakeMasks();

// The formula's six cases, by the channel of the maximum (the first of equal ones) and of the
// minimum. With the maximum in c1 the hue is 1 - (v - c2) / delta when c3 is the minimum
// (sector 0), and (v - c3) / delta - 1 + 6 when c2 is (5); with it in c2, (v - c1) / delta - 1 + 2
// when c3 is the minimum (1), and 1 - (v - c3) / delta + 2 when c1 is (2); in c3,
// 1 - (v - c1) / delta + 4 when c2 is the minimum (4), and (v - c2) / delta - 1 + 4 when c1 is
// (3). So the quotient comes in with a minus exactly in the even sectors, whose ramp is t.
constexpr bool EvenSectorsRampWithT() {
  for (int n = 0; n < 6; ++n) {
    for (int c = 0; c < 3; ++c) {
      const SectorValue value = kSectorValues[n][c];
      if (value == SectorValue::q && n % 2 == 0) return false;
      if (value == SectorValue::t && n % 2 == 1) return false;
    }
  }
  return true;
}
static_assert(EvenSectorsRampWithT());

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

// A blend of int32 lanes by a mask of whole lanes: as vblendvps, which GCC takes the comparisons'
// masks for as they are, where for vpblendvb it first turns them into byte masks.
inline __attribute__((always_inline)) __m256i Blend(__m256i x, __m256i y, __m256i mask) {
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(x), _mm256_castsi256_ps(y), _mm256_castsi256_ps(mask)));
}

// What the case of a pixel gives its hue, in int32 lanes: the channel divided by delta, whether its
// quotient comes in with a minus (even sectors, all ones) and the hue's offset; the pixel's maximum
// and minimum; and which channels are those, which chooses each channel's output.
struct Case {
  __m256i most, least, divided, even, offset;
  __m256i isMost[3], isLeast[3];
};

// The formula's case from the channels' order, on 8 pixels: "v equals c1" and "v equals c2" in the
// program's order, "c3 (or c2) is the minimum" as equalities, the minimum being one of them. Every
// blend is by a comparison: an inner choice that an outer one overrides needs no mask of its own.
inline __attribute__((always_inline)) Case CaseOf(const __m256i (&channel)[3]) {
  const __m256i a = channel[0], b = channel[1], c = channel[2];
  Case x;
  x.most = _mm256_max_epi32(a, _mm256_max_epi32(b, c));
  x.least = _mm256_min_epi32(a, _mm256_min_epi32(b, c));
  for (int k = 0; k < 3; ++k) {
    x.isMost[k] = _mm256_cmpeq_epi32(channel[k], x.most);
    x.isLeast[k] = _mm256_cmpeq_epi32(channel[k], x.least);
  }
  const __m256i maxA = x.isMost[0], maxB = x.isMost[1], minB = x.isLeast[1], minC = x.isLeast[2];
  x.divided = Blend(Blend(Blend(b, a, minB), Blend(c, a, minC), maxB), Blend(c, b, minC), maxA);
  x.even = Blend(Blend(minB, _mm256_cmpgt_epi32(c, x.least), maxB), minC, maxA);
  x.offset = Blend(Blend(_mm256_set1_epi32(4), _mm256_set1_epi32(2), maxB),
                   _mm256_andnot_si256(minC, _mm256_set1_epi32(6)), maxA);
  return x;
}

// The truncated v, p and ramp of four pixels, in int32 lanes.
struct Four {
  __m128i v, p, ramp;
};

// AdjustSaturation's v, p and ramp on four pixels (their maximum, minimum and divided channel, and
// the case's parity and offset) with the program's double operations, bit for bit:
// - of the hue's two quotients one divides the minimum's distance v - mn by delta, the same
//   double, which is exactly 1, so only the other is divided;
// - rounding to nearest is symmetric, fl(x - 1) = -fl(1 - x), so the hue is
//   fl(+-fl(1 - quotient) + offset); the program adds 6 only in sector 5's case, where the hue is
//   below 0 (with c3 a minimum too the case is sector 0's), so that offset is 6;
// - a channel equal to the maximum or the minimum takes v or p in the program too: where two
//   channels are equal the hue is whole, f is 0, and q is v and t is p exactly.
// Grey lanes divide by a zero delta and give values that their channels never take.
inline __attribute__((always_inline)) Four AdjustFour(__m128i most, __m128i least, __m128i divided,
                                                      __m128i even, __m128i offset, __m256d s) {
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d level = _mm256_set1_pd(kSaturationLevel);
  const __m256d v = _mm256_mul_pd(_mm256_cvtepi32_pd(most), level);
  const __m256d mn = _mm256_mul_pd(_mm256_cvtepi32_pd(least), level);
  const __m256d x = _mm256_mul_pd(_mm256_cvtepi32_pd(divided), level);
  const __m256d evenMask = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(even));
  const __m256d delta = _mm256_sub_pd(v, mn);
  const __m256d saturation = _mm256_div_pd(delta, v);
  const __m256d rest = _mm256_sub_pd(one, _mm256_div_pd(_mm256_sub_pd(v, x), delta));
  const __m256d hue =
      _mm256_add_pd(_mm256_xor_pd(rest, _mm256_andnot_pd(evenMask, _mm256_set1_pd(-0.0))),
                    _mm256_cvtepi32_pd(offset));
  const __m256d scaled = _mm256_min_pd(_mm256_mul_pd(s, saturation), one);
  // The hue less its integer part, exactly hue - (double)(int)hue for a hue in [0, 6].
  const __m256d f =
      _mm256_sub_pd(hue, _mm256_round_pd(hue, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
  const __m256d ramp = _mm256_blendv_pd(f, _mm256_sub_pd(one, f), evenMask);
  const __m256d p = _mm256_mul_pd(_mm256_sub_pd(one, scaled), v);
  const __m256d r = _mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(scaled, ramp)), v);
  return {Truncate255(v), Truncate255(p), Truncate255(r)};
}

inline __attribute__((always_inline)) __m256i Join(__m128i low, __m128i high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// A channel of 8 pixels in int32 lanes: v where it is the pixel's maximum, p where it is the
// minimum, else the ramp.
inline __attribute__((always_inline)) __m256i Choose(__m256i most, __m256i least, __m256i v,
                                                     __m256i p, __m256i ramp) {
  return Blend(Blend(ramp, p, least), v, most);
}

inline __attribute__((always_inline)) void AdjustStep(std::uint8_t* triples, __m256d s) {
  const __m256i in = Join(Load16(triples), Load16(triples + 8));
  __m256i channel[3];
  for (int c = 0; c < 3; ++c) {
    channel[c] = _mm256_shuffle_epi8(
        in, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMasks.spread[c])));
  }
  const Case pixels = CaseOf(channel);
  Four four[2];
  for (int h = 0; h < 2; ++h) {
    const auto half = [&](__m256i x) {
      return h == 0 ? _mm256_castsi256_si128(x) : _mm256_extracti128_si256(x, 1);
    };
    four[h] = AdjustFour(half(pixels.most), half(pixels.least), half(pixels.divided),
                         half(pixels.even), half(pixels.offset), s);
  }
  const __m256i v = Join(four[0].v, four[1].v);
  const __m256i p = Join(four[0].p, four[1].p);
  const __m256i ramp = Join(four[0].ramp, four[1].ramp);
  __m256i out = Choose(pixels.isMost[0], pixels.isLeast[0], v, p, ramp);
  for (int k = 1; k < 3; ++k) {
    out = _mm256_or_si256(
        out, _mm256_slli_epi32(Choose(pixels.isMost[k], pixels.isLeast[k], v, p, ramp), 8 * k));
  }
  out =
      _mm256_shuffle_epi8(out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMasks.gather)));
  out = _mm256_permutevar8x32_epi32(
      out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMasks.order)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(triples), _mm256_castsi256_si128(out));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(triples + 16), _mm256_extracti128_si256(out, 1));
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
