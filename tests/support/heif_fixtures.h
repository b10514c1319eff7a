// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/jpeg_fixtures.h"

namespace kob::test {

// What a HEIC file made by the tests carries besides its pixels.
struct TestHeifOptions {
  int bitDepth = 8;          // 8, or 10 as phones write their HDR pictures
  int orientation = 1;       // as EXIF counts them, stored as the container's irot and imir boxes
  int quality = 92;          // x265's lossy quality through libheif
  bool lossless = false;
  std::vector<std::uint8_t> exif;  // a TIFF structure for an Exif item, when not empty
  std::vector<std::uint8_t> xmp;   // an XMP packet, when not empty
  std::vector<std::uint8_t> icc;   // a colour profile given as an ICC profile ("prof")
  bool displayP3Nclx = false;      // a colour profile given as nclx: Display P3's primaries, sRGB's curve
  int thumbnailBox = 0;            // a thumbnail fitting this square, as phones store one; 0: none
};

// A HEIC file made by libheif's own encoder (x265) from the stored pixels (before the container's
// transformations). Empty (and a test failure) when libheif refused.
std::vector<std::uint8_t> EncodeTestHeif(int width, int height, const PixelFunction& pixel,
                                         const TestHeifOptions& options = {});
bool WriteTestHeif(const std::string& path, int width, int height, const PixelFunction& pixel,
                   const TestHeifOptions& options = {});

// The file's primary image decoded by libheif directly, with its transformations, 8 bits, rows
// top first, red, green, blue. nullopt when libheif refuses.
struct DecodedHeif {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb At(int x, int y) const;
};
std::optional<DecodedHeif> DecodeHeifForTest(const std::string& path);

// The same decoded image brought into a PictureBuffer's layout (bottom-up, blue first).
void CopyToPicture(const DecodedHeif& decoded, PictureBuffer& picture);

}  // namespace kob::test
