// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <initializer_list>

// What the vector saturation sets share: the level step and, per output channel, the hexcone
// sectors that write v and p into it, as bit masks of sector numbers (bit n for sector n).
namespace kob {

constexpr double kSaturationLevel = 0.00392156862745098;  // 1 / 255 as the nearest double

// Sectors 0 to 5 write (v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q); the
// rest of each channel is the ramp, q in odd sectors and t in even ones. A hue rounded up to
// 6.0 is sector 6, which the program writes as the last sector: bit 6 goes with sector 5.
struct SectorChoice {
  std::uint32_t v;
  std::uint32_t p;
};
constexpr std::uint32_t Sectors(std::initializer_list<int> numbers) {
  std::uint32_t bits = 0;
  for (int n : numbers) bits |= std::uint32_t{1} << n;
  return bits;
}
constexpr SectorChoice kSectorChoices[3] = {
    {Sectors({0, 5, 6}), Sectors({2, 3})},
    {Sectors({1, 2}), Sectors({4, 5, 6})},
    {Sectors({3, 4}), Sectors({0, 1})},
};
constexpr std::uint32_t kOddSectors = Sectors({1, 3, 5, 6});

// The same as a table of the value each channel takes, by sector (0 to 6, and 7 for a grey
// pixel, which takes v everywhere): the AVX2 set blends by the masks above, the AVX-512 set
// looks its bytes up by this table.
enum class SectorValue : std::uint8_t { v, p, q, t };
constexpr SectorValue kSectorValues[8][3] = {
    {SectorValue::v, SectorValue::t, SectorValue::p},
    {SectorValue::q, SectorValue::v, SectorValue::p},
    {SectorValue::p, SectorValue::v, SectorValue::t},
    {SectorValue::p, SectorValue::q, SectorValue::v},
    {SectorValue::t, SectorValue::p, SectorValue::v},
    {SectorValue::v, SectorValue::p, SectorValue::q},
    {SectorValue::v, SectorValue::p, SectorValue::q},
    {SectorValue::v, SectorValue::v, SectorValue::v},
};
constexpr int kGreySector = 7;

}  // namespace kob
