// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kob {

// A colour description as HEIF's nclx gives it (the code points of ITU-T H.273) with the
// chromaticities of its primaries and white point.
struct NclxColour {
  int primaries = 2;  // 1: BT.709 (sRGB's), 2: unspecified, 12: Display P3 ...
  int transfer = 2;   // 13: sRGB's curve, 1/6/14/15: BT.709's, 8: linear ...
  float redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0, whiteX = 0, whiteY = 0;
};

// Whether pixels so described are sRGB already (unspecified parts taken as sRGB's).
bool IsSrgbNclx(const NclxColour& colour);

// An ICC profile (RGB, matrix and curves, made by LittleCMS) equivalent to colour; empty for sRGB,
// and for a transfer an ICC curve cannot give (PQ, HLG) or chromaticities that make no profile.
std::vector<std::uint8_t> MakeIccProfileForNclx(const NclxColour& colour);

}  // namespace kob
