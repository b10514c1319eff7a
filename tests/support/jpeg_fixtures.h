// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "picture/picture_buffer.h"

namespace kob::test {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The colour of the pixel at column x, row y, counted from the picture's top-left corner.
using PixelFunction = std::function<Rgb(int x, int y)>;

struct TestJpegOptions {
  int quality = 95;
  bool greyscale = false;    // one component: the green of each pixel
  // Four components, cyan, magenta, yellow and black inks (black 0). With the Adobe marker the
  // inks are stored inverted (255 = no ink), as Adobe's programs write them; without, plain.
  bool cmyk = false;
  bool adobeMarker = true;
  bool progressive = false;
  bool fullChroma = false;   // 4:4:4 instead of libjpeg's default 4:2:0
};

// A JPEG file made directly with libjpeg (independently of WriteJpegFile), for the tests to read.
// Returns the file's bytes; empty (and a test failure) when libjpeg refused.
std::vector<std::uint8_t> EncodeTestJpeg(int width, int height, const PixelFunction& pixel,
                                         const TestJpegOptions& options = {});
// Writes EncodeTestJpeg's bytes to path; false (and a test failure) if that fails.
bool WriteTestJpeg(const std::string& path, int width, int height, const PixelFunction& pixel,
                   const TestJpegOptions& options = {});
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

// A file decoded with plain libjpeg, rows top first, pixels red, green, blue.
struct DecodedJpeg {
  int width = 0;
  int height = 0;
  int components = 0;  // in the file
  std::vector<std::uint8_t> rgb;
  Rgb At(int x, int y) const;
};
// nullopt (without a test failure) when libjpeg refuses the file. fast: fast IDCT, plain
// upsampling, no block smoothing, no dithering.
std::optional<DecodedJpeg> DecodeForTest(const std::string& path, bool fast = false);

// The pixel of a PictureBuffer at column x, row y counted from the top-left corner.
Rgb PixelAt(const PictureBuffer& picture, int x, int y);

// A PictureBuffer of capacity pixels holding width x height pixels of pixel (bottom-up, blue first).
void FillPicture(PictureBuffer& picture, int width, int height, const PixelFunction& pixel);

// A smooth colour picture with enough detail to show a shift of rows or an exchange of channels.
Rgb GradientPixel(int x, int y);

}  // namespace kob::test
