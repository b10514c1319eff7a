// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>

// What the vector saturation sets share: the level step and the hexcone sectors' values.
namespace kob {

constexpr double kSaturationLevel = 0.00392156862745098;  // 1 / 255 as the nearest double

// The value each channel takes, by sector: sectors 0 to 5 write (v, t, p), (q, v, p), (p, v, t),
// (p, q, v), (t, p, v), (v, p, q); a hue rounded up to 6.0 is sector 6, which the program writes as
// the last sector; 7 is a grey pixel, which takes v everywhere. The AVX-512 set looks its bytes up
// by this table; the AVX2 set holds its choice of q or t to it.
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
