// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/resample_kernels.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "picture/resample_sets.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KOB_X86_KERNELS 1
// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined" vector, which its own
// -Wuninitialized and -Wmaybe-uninitialized report wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#endif

namespace kob {

static_assert(kStripRows == 16, "the kernels work on sixteen lanes");

#if KOB_X86_KERNELS

// The vector kernels evaluate the same formula: the integer sums of taps are exact in 32-bit
// lanes, and every double product and sum is the one CubicSample makes, in the same order
// (this file is built with -ffp-contract=off, so nothing is fused).
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq")
namespace avx512 {

inline __attribute__((always_inline)) void Combine16(const std::uint8_t* r0, const std::uint8_t* r1,
                                                     const std::uint8_t* r2, const std::uint8_t* r3,
                                                     double t, std::uint8_t* out) {
  const __m512d tt = _mm512_set1_pd(t);
  const __m512i p0 =
      _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0)));
  const __m512i p1 =
      _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1)));
  const __m512i p2 =
      _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r2)));
  const __m512i p3 =
      _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r3)));
  const __m512i a = _mm512_add_epi32(_mm512_sub_epi32(_mm512_sub_epi32(p3, p2), p0), p1);
  const __m512i d01 = _mm512_sub_epi32(p0, p1);
  const __m512i b = _mm512_add_epi32(_mm512_sub_epi32(_mm512_add_epi32(d01, d01), p3), p2);
  const __m512i c = _mm512_sub_epi32(p2, p0);
  __m256i half[2];
  for (int h = 0; h < 2; ++h) {
    const __m256i ah = h ? _mm512_extracti64x4_epi64(a, 1) : _mm512_castsi512_si256(a);
    const __m256i bh = h ? _mm512_extracti64x4_epi64(b, 1) : _mm512_castsi512_si256(b);
    const __m256i ch = h ? _mm512_extracti64x4_epi64(c, 1) : _mm512_castsi512_si256(c);
    const __m256i dh = h ? _mm512_extracti64x4_epi64(p1, 1) : _mm512_castsi512_si256(p1);
    __m512d v = _mm512_mul_pd(_mm512_cvtepi32_pd(ah), tt);
    v = _mm512_add_pd(v, _mm512_cvtepi32_pd(bh));
    v = _mm512_mul_pd(v, tt);
    v = _mm512_add_pd(v, _mm512_cvtepi32_pd(ch));
    v = _mm512_mul_pd(v, tt);
    v = _mm512_add_pd(v, _mm512_cvtepi32_pd(dh));
    half[h] = _mm512_cvttpd_epi32(v);
  }
  const __m512i levels = _mm512_inserti64x4(_mm512_castsi256_si512(half[0]), half[1], 1);
  const __m512i clamped = _mm512_max_epi32(levels, _mm512_setzero_si512());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_cvtusepi32_epi8(clamped));
}

#include "picture/resample_passes.inc"

}  // namespace avx512
#pragma GCC pop_options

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
namespace avx512vnni {

constexpr int kFractionBits = 20;

struct Weights {
  __m512i d0, d1, d2;
};

inline __attribute__((always_inline)) Weights Broadcast(const CubicDigits& digits) {
  return {_mm512_set1_epi32(digits.packed[0]), _mm512_set1_epi32(digits.packed[1]),
          _mm512_set1_epi32(digits.packed[2])};
}

// The formula itself, in the order CubicSample computes it, on sixteen lanes of four tap bytes,
// lanes 0..7 at the fractions of low and lanes 8..15 at those of high; the levels truncated.
inline __attribute__((always_inline)) __m512i Formula(__m512i quad, __m512d low, __m512d high) {
  const __m512i byte = _mm512_set1_epi32(0xFF);
  const __m512i p0 = _mm512_and_si512(quad, byte);
  const __m512i p1 = _mm512_and_si512(_mm512_srli_epi32(quad, 8), byte);
  const __m512i p2 = _mm512_and_si512(_mm512_srli_epi32(quad, 16), byte);
  const __m512i p3 = _mm512_srli_epi32(quad, 24);
  const __m512i a = _mm512_add_epi32(_mm512_sub_epi32(_mm512_sub_epi32(p3, p2), p0), p1);
  const __m512i d01 = _mm512_sub_epi32(p0, p1);
  const __m512i b = _mm512_add_epi32(_mm512_sub_epi32(_mm512_add_epi32(d01, d01), p3), p2);
  const __m512i c = _mm512_sub_epi32(p2, p0);
  __m256i half[2];
  for (int h = 0; h < 2; ++h) {
    const __m512d tt = h ? high : low;
    const __m256i ah = h ? _mm512_extracti64x4_epi64(a, 1) : _mm512_castsi512_si256(a);
    const __m256i bh = h ? _mm512_extracti64x4_epi64(b, 1) : _mm512_castsi512_si256(b);
    const __m256i ch = h ? _mm512_extracti64x4_epi64(c, 1) : _mm512_castsi512_si256(c);
    const __m256i dh = h ? _mm512_extracti64x4_epi64(p1, 1) : _mm512_castsi512_si256(p1);
    __m512d v = _mm512_mul_pd(_mm512_cvtepi32_pd(ah), tt);
    v = _mm512_add_pd(v, _mm512_cvtepi32_pd(bh));
    v = _mm512_mul_pd(v, tt);
    v = _mm512_add_pd(v, _mm512_cvtepi32_pd(ch));
    v = _mm512_mul_pd(v, tt);
    v = _mm512_add_pd(v, _mm512_cvtepi32_pd(dh));
    half[h] = _mm512_cvttpd_epi32(v);
  }
  return _mm512_inserti64x4(_mm512_castsi256_si512(half[0]), half[1], 1);
}

// Sixty-four samples from four groups of sixteen lanes, each lane's four tap bytes side by side
// in its 32-bit lane and group q weighted by w[q], into out: the packs put lane l of group q at
// byte 16 x (l / 4) + 4 x q + l % 4. unsure[q] receives the lanes of checked[q] whose first
// answer is not certain; the caller has their group computed again by the formula (FixGroup).
// With kNearOne, the lanes of nearOne[q] (weighted by NearOneDigits) are unsure where their first
// answer is a whole multiple of 2^20 and their taps are not all equal.
template <bool kNearOne = false>
inline __attribute__((always_inline)) void CombineQuads(const __m512i (&quads)[4],
                                                        const Weights (&w)[4],
                                                        const __mmask16 (&checked)[4],
                                                        std::uint8_t* out, __mmask16 (&unsure)[4],
                                                        const __mmask16* nearOne = nullptr) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i ones = _mm512_set1_epi8(1);
  const __m512i whole = _mm512_set1_epi32(-(1 << kFractionBits));
  // Byte 1 of each lane (its tap p1) in all four bytes.
  const __m512i centre = _mm512_set4_epi32(0x0D0D0D0D, 0x09090909, 0x05050505, 0x01010101);
  __m512i levels[4];
  for (int q = 0; q < 4; ++q) {
    __m512i v = _mm512_dpbusd_epi32(zero, quads[q], w[q].d0);
    v = _mm512_dpbusd_epi32(_mm512_slli_epi32(v, 7), quads[q], w[q].d1);
    v = _mm512_dpbusd_epi32(_mm512_slli_epi32(v, 7), quads[q], w[q].d2);
    levels[q] = _mm512_srai_epi32(v, kFractionBits);
    const __m512i p1 = _mm512_shuffle_epi8(quads[q], centre);
    const __m512i distance =
        _mm512_sub_epi8(_mm512_max_epu8(quads[q], p1), _mm512_min_epu8(quads[q], p1));
    const __m512i margin = _mm512_dpbusd_epi32(zero, distance, ones);  // S, above S / 2 + 0.001
    const __m512i apart =
        _mm512_xor_si512(_mm512_sub_epi32(v, margin), _mm512_add_epi32(v, margin));
    unsure[q] = _mm512_mask_test_epi32_mask(checked[q], apart, whole);
    if constexpr (kNearOne) {
      const __m512i fraction = _mm512_set1_epi32((1 << kFractionBits) - 1);
      const auto open =
          static_cast<__mmask16>(nearOne[q] & ~_mm512_cmpeq_epi32_mask(quads[q], p1));
      unsure[q] = static_cast<__mmask16>(unsure[q] |
                                         _mm512_mask_testn_epi32_mask(open, v, fraction));
    }
  }
  // Signed then unsigned saturation limit the levels to 0..255, back in lane order.
  const __m512i words01 = _mm512_packs_epi32(levels[0], levels[1]);
  const __m512i words23 = _mm512_packs_epi32(levels[2], levels[3]);
  _mm512_storeu_si512(out, _mm512_packus_epi16(words01, words23));
}

// Group q of the 64 bytes at out (as CombineQuads places it) rewritten with the formula's levels
// of its sixteen lanes, lanes 0..7 at the fractions of low and 8..15 at those of high.
inline __attribute__((always_inline)) void FixGroup(__m512i quad, __m512d low, __m512d high, int q,
                                                    std::uint8_t* out) {
  const __m512i levels = _mm512_max_epi32(Formula(quad, low, high), _mm512_setzero_si512());
  const __m512i bytes = _mm512_castsi128_si512(_mm512_cvtusepi32_epi8(levels));
  // Lanes 4i .. 4i + 3 are the four bytes of 32-bit word 4i + q of the block.
  const __m512i spread = _mm512_set_epi32(3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
  _mm512_mask_storeu_epi32(out, static_cast<__mmask16>(0x1111 << q),
                           _mm512_permutexvar_epi32(spread, bytes));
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

// The integer kernel on rows of interleaved pixels: each group of sixteen lanes picks its taps out
// of the 128-byte window with one two-vector byte permutation, and carries its own weights.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq,avx512vnni,avx512vbmi")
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

#endif  // KOB_X86_KERNELS

namespace {

// Sixteen bytes in a vector of the compiler's own, which GCC and Clang turn into the vector
// instructions of any processor (SSE2's unpacks, NEON's zips): the transposes of the strips are
// then vector code wherever the kernels run, an arm64 build's portable set too.
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));

// Byte i of the interleave of a and b by pieces of kWidth bytes (b's bytes numbered 16..31), from
// their low halves or, with kHigh, their high ones: what the unpack instructions do.
template <int kWidth, bool kHigh>
constexpr int InterleavedByte(int i) {
  const int piece = i / kWidth;
  return (piece % 2) * 16 + (kHigh ? 8 : 0) + (piece / 2) * kWidth + i % kWidth;
}

template <int kWidth, bool kHigh, std::size_t... kI>
inline Bytes16 Interleave(Bytes16 a, Bytes16 b, std::index_sequence<kI...>) {
  return __builtin_shufflevector(a, b, InterleavedByte<kWidth, kHigh>(kI)...);
}

template <int kWidth>
inline Bytes16 Low(Bytes16 a, Bytes16 b) {
  return Interleave<kWidth, false>(a, b, std::make_index_sequence<16>());
}
template <int kWidth>
inline Bytes16 High(Bytes16 a, Bytes16 b) {
  return Interleave<kWidth, true>(a, b, std::make_index_sequence<16>());
}

// Sixteen rows of sixteen bytes turned into sixteen columns: interleaving pairs of rows by bytes,
// then by 2, 4 and 8 bytes.
void Transpose16x16(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride) {
  Bytes16 r[16], s[16];
  for (int i = 0; i < 16; ++i) std::memcpy(&r[i], src + i * srcStride, sizeof r[i]);
  for (int k = 0; k < 8; ++k) {
    s[k] = Low<1>(r[2 * k], r[2 * k + 1]);       // columns 0..7, rows 2k, 2k+1
    s[k + 8] = High<1>(r[2 * k], r[2 * k + 1]);  // columns 8..15
  }
  for (int h = 0; h < 16; h += 8) {
    for (int k = 0; k < 4; ++k) {
      r[h + k] = Low<2>(s[h + 2 * k], s[h + 2 * k + 1]);       // 4 columns, rows 4k..
      r[h + k + 4] = High<2>(s[h + 2 * k], s[h + 2 * k + 1]);  // the next 4 columns
    }
  }
  for (int g = 0; g < 16; g += 4) {
    s[g] = Low<4>(r[g], r[g + 1]);           // 2 columns, rows 0..7
    s[g + 1] = High<4>(r[g], r[g + 1]);      // the next 2 columns, rows 0..7
    s[g + 2] = Low<4>(r[g + 2], r[g + 3]);   // 2 columns, rows 8..15
    s[g + 3] = High<4>(r[g + 2], r[g + 3]);
  }
  // Group g/4 holds columns: half h (0 or 8) + 4 x (g/4 % 2) + 0..3.
  for (int g = 0; g < 16; g += 4) {
    const int first = (g / 8) * 8 + ((g / 4) % 2) * 4;
    const Bytes16 columns[4] = {Low<8>(s[g], s[g + 2]), High<8>(s[g], s[g + 2]),
                                Low<8>(s[g + 1], s[g + 3]), High<8>(s[g + 1], s[g + 3])};
    for (int k = 0; k < 4; ++k) {
      std::memcpy(dst + (first + k) * dstStride, &columns[k], sizeof columns[k]);
    }
  }
}

#if KOB_X86_KERNELS
// Four 16 x 16 transpositions at once, one in each 128-bit lane of sixteen 64-byte rows.
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
void Transpose16x64(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride) {
  __m512i r[16], s[16];
  for (int i = 0; i < 16; ++i) r[i] = _mm512_loadu_si512(src + i * srcStride);
  for (int k = 0; k < 8; ++k) {
    s[k] = _mm512_unpacklo_epi8(r[2 * k], r[2 * k + 1]);
    s[k + 8] = _mm512_unpackhi_epi8(r[2 * k], r[2 * k + 1]);
  }
  for (int h = 0; h < 16; h += 8) {
    for (int k = 0; k < 4; ++k) {
      r[h + k] = _mm512_unpacklo_epi16(s[h + 2 * k], s[h + 2 * k + 1]);
      r[h + k + 4] = _mm512_unpackhi_epi16(s[h + 2 * k], s[h + 2 * k + 1]);
    }
  }
  for (int g = 0; g < 16; g += 4) {
    s[g] = _mm512_unpacklo_epi32(r[g], r[g + 1]);
    s[g + 1] = _mm512_unpackhi_epi32(r[g], r[g + 1]);
    s[g + 2] = _mm512_unpacklo_epi32(r[g + 2], r[g + 3]);
    s[g + 3] = _mm512_unpackhi_epi32(r[g + 2], r[g + 3]);
  }
  for (int g = 0; g < 16; g += 4) {
    const int first = (g / 8) * 8 + ((g / 4) % 2) * 4;
    const __m512i c[4] = {
        _mm512_unpacklo_epi64(s[g], s[g + 2]), _mm512_unpackhi_epi64(s[g], s[g + 2]),
        _mm512_unpacklo_epi64(s[g + 1], s[g + 3]), _mm512_unpackhi_epi64(s[g + 1], s[g + 3])};
    for (int k = 0; k < 4; ++k) {
      std::uint8_t* column = dst + (first + k) * dstStride;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(column), _mm512_castsi512_si128(c[k]));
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

bool WideTransposes() {
  // The transposes follow the chosen set, so that KOB_KERNELS=portable runs no AVX-512 at all.
  static const bool wide = ChosenKernelSet().set >= KernelSet::kAvx512;
  return wide;
}
#endif

std::vector<ResampleKernels> Runnable() {
  std::vector<ResampleKernels> sets{
      {portable::CombineRows, portable::ResampleStrip, nullptr, "portable"}};
#if KOB_X86_KERNELS
  if (ProcessorRuns(KernelSet::kAvx2)) {
    sets.push_back({avx2::CombineRows, avx2::ResampleStrip, avx2::ResampleRows, "avx2", true,
                    KernelSet::kAvx2});
  }
  if (ProcessorRuns(KernelSet::kAvx2Vnni)) {
    sets.push_back({avx2vnni::CombineRows, avx2vnni::ResampleStrip, avx2vnni::ResampleRows,
                    "avx2vnni", true, KernelSet::kAvx2Vnni});
  }
  if (ProcessorRuns(KernelSet::kAvx512)) {
    sets.push_back({avx512::CombineRows, avx512::ResampleStrip, nullptr, "avx512", false,
                    KernelSet::kAvx512});
  }
  if (ProcessorRuns(KernelSet::kAvx512Vnni)) {
    sets.push_back({avx512vnni::CombineRows, avx512vnni::ResampleStrip, nullptr, "avx512vnni",
                    false, KernelSet::kAvx512Vnni});
  }
  if (ProcessorRuns(KernelSet::kAvx512Vbmi)) {
    sets.push_back({avx512vnni::CombineRows, avx512vnni::ResampleStrip, avx512vbmi::ResampleRows,
                    "avx512vbmi", false, KernelSet::kAvx512Vbmi});
  }
#endif
  return sets;
}

}  // namespace

const std::vector<ResampleKernels>& RunnableResampleKernels() {
  static const std::vector<ResampleKernels> sets = Runnable();
  return sets;
}

const ResampleKernels& BestResampleKernels() {
  static const ResampleKernels& chosen = ChosenKernels(RunnableResampleKernels());
  return chosen;
}

namespace {

// The lane windows of a block whose index is made: each lane's 32 input bytes, from its lowest
// tap on or ending at the row's end, and its taps re-based to their halves. False when a lane's
// taps spread beyond kLaneWindowBytes.
bool FillLaneWindows(int inBytes, RowBlock& block) {
  for (int lane = 0; lane < 4; ++lane) {
    int low = kRowWindowBytes, high = -1;
    for (const auto& index : block.index) {
      for (int i = 16 * lane; i < 16 * lane + 16; ++i) {
        low = index[i] < low ? index[i] : low;
        high = index[i] > high ? index[i] : high;
      }
    }
    const int start = block.window + low < inBytes - kLaneWindowBytes
                          ? block.window + low
                          : inBytes - kLaneWindowBytes;
    if (block.window + high - start >= kLaneWindowBytes) return false;
    block.laneWindow[lane] = start;
    for (int q = 0; q < 4; ++q) {
      for (int i = 16 * lane; i < 16 * lane + 16; ++i) {
        const int at = block.window + block.index[q][i] - start;  // 0 .. 31
        block.laneIndex[q][0][i] = static_cast<std::uint8_t>(at < 16 ? at : 0x80);
        block.laneIndex[q][1][i] = static_cast<std::uint8_t>(at < 16 ? 0x80 : at - 16);
      }
    }
  }
  return true;
}

}  // namespace

int MakeRowBlocks(int n, int m, int channels, const std::int32_t* base, const double* t,
                  const CubicDigits* digits, RowBlock* blocks, int capacity, bool narrowLanes) {
  const int inBytes = n * channels;
  const int outBytes = m * channels;
  if (n <= 0 || m <= 0 || outBytes < kRowBlockBytes || inBytes < kRowWindowBytes) return 0;
  const int count = (outBytes + kRowBlockBytes - 1) / kRowBlockBytes;
  if (count > capacity) return 0;
  auto tapPixel = [&](int j, int k) {
    const int pixel = base[j] - 1 + k;
    return pixel < 0 ? 0 : (pixel > n - 1 ? n - 1 : pixel);
  };
  for (int b = 0; b < count; ++b) {
    RowBlock& block = blocks[b];
    block.first = b * kRowBlockBytes < outBytes - kRowBlockBytes ? b * kRowBlockBytes
                                                                 : outBytes - kRowBlockBytes;
    int low = inBytes, high = -1;
    for (int o = 0, j = block.first / channels, ch = block.first % channels; o < kRowBlockBytes;
         ++o, j += ch + 1 == channels, ch = ch + 1 == channels ? 0 : ch + 1) {
      for (int k = 0; k < 4; ++k) {
        const int tap = tapPixel(j, k) * channels + ch;
        low = tap < low ? tap : low;
        high = tap > high ? tap : high;
      }
    }
    // The window never reaches past the row's end, so no row is read beyond its bytes.
    block.window = low < inBytes - kRowWindowBytes ? low : inBytes - kRowWindowBytes;
    if (high - block.window >= kRowWindowBytes) return 0;
    for (auto& mask : block.checked) mask = 0;
    for (auto& mask : block.checkedBytes) mask = 0;
    for (auto& mask : block.nearOne) mask = 0;
    for (auto& mask : block.nearOneBytes) mask = 0;
    for (int o = 0, j = block.first / channels, ch = block.first % channels; o < kRowBlockBytes;
         ++o, j += ch + 1 == channels, ch = ch + 1 == channels ? 0 : ch + 1) {
      const int group = (o >> 2) & 3;
      const int place = 4 * (o >> 4) + (o & 3);
      for (int k = 0; k < 4; ++k) {
        block.index[group][4 * place + k] =
            static_cast<std::uint8_t>(tapPixel(j, k) * channels + ch - block.window);
      }
      const bool nearOne = NearOne(t[j]);
      const CubicDigits weights = nearOne ? NearOneDigits() : digits[j];
      for (int i = 0; i < 3; ++i) block.digits[group][i][place] = weights.packed[i];
      block.fraction[group][place] = t[j];
      if (nearOne) {
        block.nearOne[group] |= static_cast<std::uint16_t>(1u << place);
        block.nearOneBytes[o >> 5] |= 1u << (o & 31);
      } else if (t[j] != 0.0) {
        block.checked[group] |= static_cast<std::uint16_t>(1u << place);
        block.checkedBytes[o >> 5] |= 1u << (o & 31);
      }
    }
    if (narrowLanes && !FillLaneWindows(inBytes, block)) return 0;
  }
  return count;
}

void TransposeBytes(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride, int rows, int columns) {
  const int blockRows = rows - rows % 16;
  int c = 0;
  // Column blocks outside, row blocks inside: each output line is completed while it is cached.
#if KOB_X86_KERNELS
  if (WideTransposes()) {
    for (; c + 64 <= columns; c += 64) {
      for (int r = 0; r < blockRows; r += 16) {
        Transpose16x64(src + r * srcStride + c, srcStride, dst + c * dstStride + r, dstStride);
      }
    }
  }
#endif
  for (; c + 16 <= columns; c += 16) {
    for (int r = 0; r < blockRows; r += 16) {
      Transpose16x16(src + r * srcStride + c, srcStride, dst + c * dstStride + r, dstStride);
    }
  }
  // What the blocks leave: the last columns of the block rows, then the last rows.
  for (int r = 0; r < blockRows; ++r) {
    for (int k = c; k < columns; ++k) dst[k * dstStride + r] = src[r * srcStride + k];
  }
  for (int r = blockRows; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) dst[k * dstStride + r] = src[r * srcStride + k];
  }
}

}  // namespace kob
