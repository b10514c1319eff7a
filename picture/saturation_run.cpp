// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/saturation_run.h"

#include <cstring>

#include "picture/saturation_kernels.h"
#include "picture/simd.h"

namespace kob {

namespace {

constexpr int kLanes = 4;  // GCC keeps 4 doubles in registers on every ISA; 8 it splits badly
using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Masks = std::int64_t __attribute__((vector_size(kLanes * sizeof(std::int64_t))));
using Ints = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

// Lane-wise AdjustSaturation: every branch is computed and the lanes pick their own. Divisions
// by a zero delta in grey lanes give values that those lanes never pick.
KOB_INLINE void AdjustSaturationLanes(std::uint8_t* triples, double s) {
  constexpr double kLevel = 0.00392156862745098;  // 1 / 255 as the nearest double
  Ints i1, i2, i3;
  for (int l = 0; l < kLanes; ++l) {
    i1[l] = triples[3 * l];
    i2[l] = triples[3 * l + 1];
    i3[l] = triples[3 * l + 2];
  }
  const Doubles a = __builtin_convertvector(i1, Doubles) * kLevel;
  const Doubles b = __builtin_convertvector(i2, Doubles) * kLevel;
  const Doubles c = __builtin_convertvector(i3, Doubles) * kLevel;
  const Doubles m = (b < c ? c : b);
  const Doubles v = (a < m ? m : a);
  const Doubles m2 = (b <= c ? b : c);
  const Doubles mn = (a <= m2 ? a : m2);
  const Doubles delta = v - mn;
  const Doubles zero{};
  // The program's tests "saturation is zero", "v equals a" and "v equals b", put as order
  // tests: v is one of a, b, c, and a zero delta is the only way to a zero saturation.
  const Masks grey = ~(mn < v);
  const Masks maxA = ~(a < m);
  const Masks maxB = ~maxA & ~(b < c);
  const Doubles saturation = delta / v;
  const Doubles first = (maxA ? v - c : (maxB ? v - a : v - b));
  const Doubles second = (maxA ? v - b : (maxB ? v - c : v - a));
  const Doubles difference = first / delta - second / delta;
  const Doubles offset = (maxB ? zero + 2.0 : zero + 4.0);
  Doubles hue = (maxA ? difference : difference + offset);

  Doubles scaled = s * saturation;
  scaled = (scaled > 1.0 ? zero + 1.0 : scaled);
  hue = (hue < zero ? hue + 6.0 : hue);
  const Doubles sector = __builtin_convertvector(__builtin_convertvector(hue, Ints), Doubles);
  const Doubles f = hue - sector;
  const Doubles p = (1.0 - scaled) * v;
  const Doubles q = (1.0 - scaled * f) * v;
  const Doubles t = (1.0 - scaled * (1.0 - f)) * v;

  // Sectors 0 to 5 write (v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q).
  const Masks below1 = sector < 1.0, below2 = sector < 2.0, below3 = sector < 3.0;
  const Masks below4 = sector < 4.0, below5 = sector < 5.0;
  Doubles o1 = (below1 ? v : (below2 ? q : (below4 ? p : (below5 ? t : v))));
  Doubles o2 = (below1 ? t : (below3 ? v : (below4 ? q : p)));
  Doubles o3 = (below2 ? p : (below3 ? t : (below5 ? v : q)));
  o1 = (grey ? v : o1);
  o2 = (grey ? v : o2);
  o3 = (grey ? v : o3);

  const Ints r1 = __builtin_convertvector(o1 * 255.0, Ints);
  const Ints r2 = __builtin_convertvector(o2 * 255.0, Ints);
  const Ints r3 = __builtin_convertvector(o3 * 255.0, Ints);
  for (int l = 0; l < kLanes; ++l) {
    triples[3 * l] = static_cast<std::uint8_t>(r1[l]);
    triples[3 * l + 1] = static_cast<std::uint8_t>(r2[l]);
    triples[3 * l + 2] = static_cast<std::uint8_t>(r3[l]);
  }
}

}  // namespace

// The portable set: GCC's vector types, built for each ISA by the loader's choice of clone.
KOB_CLONES void AdjustSaturationPortable(std::uint8_t* triples, std::size_t count, double s) {
  std::size_t k = 0;
  for (; k + kLanes <= count; k += kLanes) AdjustSaturationLanes(triples + 3 * k, s);
  if (k == count) return;
  // The tail goes through the same lanes on a copy, so every pixel takes the same path.
  std::uint8_t tail[3 * kLanes] = {};
  const std::size_t rest = count - k;
  std::memcpy(tail, triples + 3 * k, 3 * rest);
  AdjustSaturationLanes(tail, s);
  std::memcpy(triples + 3 * k, tail, 3 * rest);
}

void AdjustSaturationRun(std::uint8_t* triples, std::size_t count, double s) {
  BestSaturationKernels().adjust(triples, count, s);
}

}  // namespace kob
