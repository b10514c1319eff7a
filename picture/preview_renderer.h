// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <memory>

#include "picture/colour.h"
#include "picture/picture_buffer.h"
#include "platform/bitmap_header.h"

namespace kob {

// The pure part of the preview pane: the 320 x 240 PreviewImage sampled from the decoded
// picture with the current corrections, and the SaturationCache that shares one saturation
// result among the colours of a 4 x 4 x 4 cell. All memory is taken once, at construction.
class PreviewRenderer {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  PreviewRenderer();
  ~PreviewRenderer();
  PreviewRenderer(const PreviewRenderer&) = delete;
  PreviewRenderer& operator=(const PreviewRenderer&) = delete;

  // Fills the image from source by nearest-neighbour sampling (source row H x y / 240, column
  // W x x / 320, both from the bottom-left), then gamma when gamma is given, then saturation
  // when saturation is given: the first sample met in a cell fixes the result of every later
  // sample of that cell, AdjustSaturation taking (red, green, blue). The cache starts empty at
  // each call. A source without pixels (width or height 0) leaves the image and returns false.
  // With an EXIF orientation other than 1 (see picture/orientation.h), source is sampled as the
  // upright picture it shows, exactly as if it had been turned first.
  bool Render(const PictureBuffer& source, const GammaTables* gamma, const double* saturation,
              int orientation = 1);

  const BitmapInfoHeader& header() const { return header_; }
  const std::uint8_t* pixels() const { return pixels_.get(); }

 private:
  void Sample(const PictureBuffer& source, const GammaTables* gamma);
  void SampleTurned(const PictureBuffer& source, const GammaTables* gamma, int orientation);
  void Saturate(double s);

  BitmapInfoHeader header_;
  std::unique_ptr<std::uint8_t[]> pixels_;  // 320 x 240 x 3 bytes, bottom-up, blue-green-red
  // SaturationCache: 64 x 64 x 64 entries. An entry belongs to the current call when its top
  // byte is the call's generation, so emptying the cache costs one increment, not 1 MiB of
  // writes; the low 24 bits hold red | green << 8 | blue << 16, as the program stores them.
  std::unique_ptr<std::uint32_t[]> cache_;
  std::uint32_t generation_ = 0;
  // Per call: each sample's cell, and the colours of the cells' first samples.
  std::unique_ptr<std::uint32_t[]> sampleCells_;
  std::unique_ptr<std::uint32_t[]> firstCells_;
  std::unique_ptr<std::uint8_t[]> firstColours_;
};

}  // namespace kob
