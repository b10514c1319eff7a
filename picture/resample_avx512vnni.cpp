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

// The integer kernel. Each sample is first found as V = sum of p_k x W_k (the weights of
// CubicDigits, multiples of 2^-20 that sum to exactly 2^20), with three multiply-add
// instructions on the weights' digits (the four tap bytes of a lane times signed digits, summed
// in its 32-bit lane). With p_k = p1 + d_k, V / 2^20 = p1 + sum over k != 1 of W_k / 2^20 x d_k
// and the formula's exact value is p1 + sum of w_k x d_k, so V / 2^20 is off by at most
// 2^-21 x S, S = |d_0| + |d_2| + |d_3| (each rounded weight is within 2^-21), and the double
// arithmetic's own result by less than 1e-12 more. So with a margin of e = S units of 2^-20
// (0 when the taps are equal: V and the formula are then exact), when V - e and V + e lie
// between the same two multiples of 2^20, floor(V / 2^20) is the floor of the double result, which
// limited to 0..255 is the program's byte. A lane at a fraction of 0 needs no check: its weights
// are exact. Any other lane (about one in a hundred of a photograph's, most in the columns and
// rows a hair short of a whole input position) is computed again by the formula itself, in
// double vectors for its whole group of sixteen lanes.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq,avx512vnni")
namespace avx512 {
#include "picture/resample_formula_512.inc"
}  // namespace avx512

namespace avx512vnni {

#include "picture/resample_integer_512.inc"

inline __attribute__((always_inline)) Weights Broadcast(const CubicDigits& digits) {
  return {_mm512_set1_epi32(digits.packed[0]), _mm512_set1_epi32(digits.packed[1]),
          _mm512_set1_epi32(digits.packed[2])};
}

// The four groups of lanes of four vectors of taps, each lane's tap bytes side by side in its
// 32-bit lane, in the order CombineQuads's packs undo.
inline __attribute__((always_inline)) void Interleave(__m512i t0, __m512i t1, __m512i t2,
                                                      __m512i t3, __m512i (&quads)[4]) {
  const __m512i lo01 = _mm512_unpacklo_epi8(t0, t1), hi01 = _mm512_unpackhi_epi8(t0, t1);
  const __m512i lo23 = _mm512_unpacklo_epi8(t2, t3), hi23 = _mm512_unpackhi_epi8(t2, t3);
  quads[0] = _mm512_unpacklo_epi16(lo01, lo23);
  quads[1] = _mm512_unpackhi_epi16(lo01, lo23);
  quads[2] = _mm512_unpacklo_epi16(hi01, hi23);
  quads[3] = _mm512_unpackhi_epi16(hi01, hi23);
}

inline __attribute__((always_inline)) void LoadQuads(const std::uint8_t* r0, const std::uint8_t* r1,
                                                     const std::uint8_t* r2, const std::uint8_t* r3,
                                                     __m512i (&quads)[4]) {
  Interleave(_mm512_loadu_si512(r0), _mm512_loadu_si512(r1), _mm512_loadu_si512(r2),
             _mm512_loadu_si512(r3), quads);
}

// The groups' lanes that fall on the first `lanes` bytes of a Combine64, none at a fraction of 0.
inline void CheckedLanes(int lanes, double t, __mmask16 (&checked)[4]) {
  for (int q = 0; q < 4; ++q) {
    unsigned mask = 0;
    for (int place = 0; place < 16; ++place) {
      if (16 * (place >> 2) + 4 * q + (place & 3) < lanes) mask |= 1u << place;
    }
    checked[q] = static_cast<__mmask16>(t == 0.0 ? 0 : mask);
  }
}

// Blocks of 64 bytes whose unsure groups are noted, without a branch, and computed again
// together after them: which groups need it follows no pattern a branch predictor could learn.
constexpr int kNoteBlocks = 16;

// NearOne's answer for 64 lanes of taps p0 .. p3, one byte each, into answer; returns the lanes
// whose taps leave it to the formula.
inline __attribute__((always_inline)) __mmask64 NearOneAnswer(__m512i p0, __m512i p1, __m512i p2,
                                                              __m512i p3, __m512i& answer) {
  const __mmask64 level = _mm512_cmpeq_epi8_mask(p3, p1);
  // k = 3 p1 - 2 p2 - p0 in words, for the two halves of the bytes.
  __mmask64 kNegative = 0, kZero = 0;
  for (int h = 0; h < 2; ++h) {
    const auto half = [h](__m512i bytes) {
      return _mm512_cvtepu8_epi16(h ? _mm512_extracti64x4_epi64(bytes, 1)
                                    : _mm512_castsi512_si256(bytes));
    };
    const __m512i w0 = half(p0), w1 = half(p1), w2 = half(p2);
    const __m512i k = _mm512_sub_epi16(
        _mm512_sub_epi16(_mm512_add_epi16(w1, _mm512_add_epi16(w1, w1)), _mm512_add_epi16(w2, w2)),
        w0);
    kNegative |= static_cast<__mmask64>(_mm512_movepi16_mask(k)) << (32 * h);
    kZero |= static_cast<__mmask64>(_mm512_cmpeq_epi16_mask(k, _mm512_setzero_si512())) << (32 * h);
  }
  const __mmask64 below = _mm512_cmpgt_epu8_mask(p3, p1) | (level & kNegative);
  answer = _mm512_mask_subs_epu8(p2, below, p2, _mm512_set1_epi8(1));
  const __mmask64 flat = _mm512_cmpeq_epi8_mask(p0, p1) & _mm512_cmpeq_epi8_mask(p2, p1);
  return level & kZero & ~flat;
}

// Sixty-four samples at a fraction NearOne from four rows of taps, with NearOne's answer; lanes
// of `lanes` whose taps leave it to the formula are computed by it.
inline __attribute__((always_inline)) void CombineNearOne(const std::uint8_t* r0,
                                                          const std::uint8_t* r1,
                                                          const std::uint8_t* r2,
                                                          const std::uint8_t* r3, double t,
                                                          __mmask64 lanes, std::uint8_t* out) {
  __m512i answer;
  const __mmask64 open =
      NearOneAnswer(_mm512_loadu_si512(r0), _mm512_loadu_si512(r1), _mm512_loadu_si512(r2),
                    _mm512_loadu_si512(r3), answer) &
      lanes;
  _mm512_storeu_si512(out, answer);
  for (int x = 0; x < 64; x += 16) {
    if (((open >> x) & 0xFFFF) != 0) avx512::Combine16(r0 + x, r1 + x, r2 + x, r3 + x, t, out + x);
  }
}

void CombineRows(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                 const std::uint8_t* r3, double t, std::uint8_t* out, int count) {
  if (count < 64) {
    avx512::CombineRows(r0, r1, r2, r3, t, out, count);
    return;
  }
  if (NearOne(t)) {
    // The last 64 again, overlapping: the inputs are other rows, so equal bytes are rewritten.
    for (int x = 0; x < count; x += 64) {
      const int at = x < count - 64 ? x : count - 64;
      CombineNearOne(r0 + at, r1 + at, r2 + at, r3 + at, t, ~__mmask64{0}, out + at);
    }
    return;
  }
  const Weights w = Broadcast(MakeCubicDigits(t));
  const Weights all[4] = {w, w, w, w};
  const __m512d tt = _mm512_set1_pd(t);
  __mmask16 checked[4];
  CheckedLanes(64, t, checked);
  const int last = count - 64;
  // Batches until the block at `last` is done: a batch may end just short of it.
  bool done = false;
  for (int start = 0; !done; start += 64 * kNoteBlocks) {
    int noted[4 * kNoteBlocks];
    int notes = 0;
    for (int x = start; x < start + 64 * kNoteBlocks && !done; x += 64) {
      // The last 64 again, overlapping: the inputs are other rows, so equal bytes are rewritten.
      const int at = x < last ? x : last;
      __m512i quads[4];
      __mmask16 unsure[4];
      LoadQuads(r0 + at, r1 + at, r2 + at, r3 + at, quads);
      CombineQuads(quads, all, checked, out + at, unsure);
      for (int q = 0; q < 4; ++q) {
        noted[notes] = 4 * (at - start) + q;
        notes += unsure[q] != 0;
      }
      done = at == last;
    }
    for (int k = 0; k < notes; ++k) {
      const int at = start + (noted[k] >> 2), q = noted[k] & 3;
      __m512i quads[4];
      LoadQuads(r0 + at, r1 + at, r2 + at, r3 + at, quads);
      FixGroup(quads[q], tt, tt, q, out + at);
    }
  }
}

void ResampleStrip(const std::uint8_t* strip, int stride, const std::int32_t* base, const double* t,
                   const CubicDigits* digits, int columns, int lanes, std::uint8_t* out,
                   int outStride) {
  if (lanes > 64) {
    avx512::ResampleStrip(strip, stride, base, t, digits, columns, lanes, out, outStride);
    return;
  }
  // Lanes past `lanes` read the next columns and write into the next output column, which is
  // written after; the strips have room after their last column.
  __mmask16 used[4], none[4];
  CheckedLanes(lanes, 1.0, used);
  CheckedLanes(lanes, 0.0, none);
  const __mmask64 lanesUsed = lanes >= 64 ? ~__mmask64{0} : (__mmask64{1} << lanes) - 1;
  for (int j = 0; j < columns; ++j) {
    const std::uint8_t* taps = strip + static_cast<std::ptrdiff_t>(base[j]) * stride;
    std::uint8_t* o = out + static_cast<std::ptrdiff_t>(j) * outStride;
    if (NearOne(t[j])) {
      CombineNearOne(taps, taps + stride, taps + 2 * stride, taps + 3 * stride, t[j], lanesUsed, o);
      continue;
    }
    const Weights w = Broadcast(digits[j]);
    const Weights all[4] = {w, w, w, w};
    __m512i quads[4];
    __mmask16 unsure[4];
    LoadQuads(taps, taps + stride, taps + 2 * stride, taps + 3 * stride, quads);
    CombineQuads(quads, all, t[j] == 0.0 ? none : used, o, unsure);
    for (int q = 0; q < 4; ++q) {
      if (unsure[q] != 0) FixGroup(quads[q], _mm512_set1_pd(t[j]), _mm512_set1_pd(t[j]), q, o);
    }
  }
}

}  // namespace avx512vnni
#pragma GCC pop_options

}  // namespace kob

#endif
