// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <array>
#include <cstdint>

#include "picture/picture_buffer.h"

namespace kob {

struct GammaTables {
  std::array<std::uint8_t, 256> red{};    // applied to byte 2 of a pixel
  std::array<std::uint8_t, 256> green{};  // byte 1
  std::array<std::uint8_t, 256> blue{};   // byte 0
};

// Entry i = truncate(pow(i / 255, 1 / gamma) x 255) for each channel; entry 0 is 0.
GammaTables BuildGammaTables(double gammaRed, double gammaGreen, double gammaBlue);

// Every byte of the picture's width x height pixels replaced by its channel's entry.
void ApplyGammaToPicture(PictureBuffer& picture, const GammaTables& tables);

// Scales the saturation of one pixel by s through the HSV hexcone, with the program's truncations.
void AdjustSaturation(std::uint8_t& c1, std::uint8_t& c2, std::uint8_t& c3, double s);

// AdjustSaturation on each of the width x height pixels with (byte 0, byte 1, byte 2), blue first.
void ApplySaturationToPicture(PictureBuffer& picture, double s);

}  // namespace kob
