// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/saturation_run.h"

#include <cstring>

#include "picture/saturation_kernels.h"
#include "picture/saturation_sectors.h"
#include "picture/simd.h"

namespace kob {

namespace {

constexpr int kLanes = 4;  // GCC keeps 4 doubles in registers on every ISA; 8 it splits badly
using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Masks = std::int64_t __attribute__((vector_size(kLanes * sizeof(std::int64_t))));
using Ints = std::int32_t __attribute__((vector_size(kLanes * sizeof(std::int32_t))));

// Lane-wise AdjustSaturation, with the program's double operations, bit for bit (the AVX2 set's
// AdjustFour says why): the formula's case is found on the bytes, only the quotient that is not
// exactly 1 is divided, and each channel takes v, p or the ramp by being the pixel's maximum, its
// minimum or neither. Grey lanes divide by a zero delta and give values they never take.
KOB_INLINE void AdjustSaturationLanes(std::uint8_t* triples, double s) {
  Ints i1, i2, i3;
  for (int l = 0; l < kLanes; ++l) {
    i1[l] = triples[3 * l];
    i2[l] = triples[3 * l + 1];
    i3[l] = triples[3 * l + 2];
  }
  const Ints most = (i1 < i2 ? (i2 < i3 ? i3 : i2) : (i1 < i3 ? i3 : i1));
  const Ints least = (i2 < i1 ? (i3 < i2 ? i3 : i2) : (i3 < i1 ? i3 : i1));
  const Ints maxA = (i1 == most), maxB = (i2 == most);
  const Ints minB = (i2 == least), minC = (i3 == least);
  const Ints zeroInts{};
  const Ints divided = (maxA ? (minC ? i2 : i3) : (maxB ? (minC ? i1 : i3) : (minB ? i1 : i2)));
  // The quotient comes in with a minus in the even sectors, 0, 2 and 4.
  const Masks even = __builtin_convertvector(maxA ? minC : (maxB ? (i3 != least) : minB), Masks);
  const Ints offset =
      (maxA ? (minC ? zeroInts : zeroInts + 6) : (maxB ? zeroInts + 2 : zeroInts + 4));

  const Doubles v = __builtin_convertvector(most, Doubles) * kSaturationLevel;
  const Doubles mn = __builtin_convertvector(least, Doubles) * kSaturationLevel;
  const Doubles x = __builtin_convertvector(divided, Doubles) * kSaturationLevel;
  const Doubles delta = v - mn;
  const Doubles saturation = delta / v;
  const Doubles rest = 1.0 - (v - x) / delta;
  const Doubles hue = (even ? rest : -rest) + __builtin_convertvector(offset, Doubles);
  Doubles scaled = s * saturation;
  scaled = (scaled > 1.0 ? Doubles{} + 1.0 : scaled);
  const Doubles f = hue - __builtin_convertvector(__builtin_convertvector(hue, Ints), Doubles);
  const Doubles ramp = (even ? 1.0 - f : f);
  const Doubles p = (1.0 - scaled) * v;
  const Doubles r = (1.0 - scaled * ramp) * v;

  const Ints bytesV = __builtin_convertvector(v * 255.0, Ints);
  const Ints bytesP = __builtin_convertvector(p * 255.0, Ints);
  const Ints bytesR = __builtin_convertvector(r * 255.0, Ints);
  const Ints channels[3] = {i1, i2, i3};
  for (int c = 0; c < 3; ++c) {
    const Ints out = (channels[c] == most ? bytesV : (channels[c] == least ? bytesP : bytesR));
    for (int l = 0; l < kLanes; ++l) triples[3 * l + c] = static_cast<std::uint8_t>(out[l]);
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
