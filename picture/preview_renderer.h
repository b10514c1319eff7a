// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/colour.h"
#include "picture/picture_buffer.h"
#include "platform/bitmap_header.h"

namespace kob {

struct PreviewSize {
  int width = 0;
  int height = 0;
  bool operator==(const PreviewSize&) const = default;
};

// The size of the preview image of an upright picture of width x height: the whole picture
// within 320 x 240 at its own shape, its long side filling the frame and the other rounded to
// the nearest pixel (at least 1): 320 x 213 for 3:2, 180 x 240 for 3:4. A 4:3 picture, and one
// so near it that the rounding gives the whole frame, fills all of 320 x 240.
PreviewSize FittedPreviewSize(std::int64_t width, std::int64_t height);

// The pure part of the preview pane: the PreviewImage (320 x 240, or a picture of another shape
// whole within it) sampled from the decoded picture with the current corrections, and the
// SaturationCache that shares one saturation result among the colours of a 4 x 4 x 4 cell. All
// memory is taken once, at construction.
class PreviewRenderer {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  PreviewRenderer();
  ~PreviewRenderer();
  PreviewRenderer(const PreviewRenderer&) = delete;
  PreviewRenderer& operator=(const PreviewRenderer&) = delete;

  // Fills the image from source by nearest-neighbour sampling (source row H x y / h, column
  // W x x / w, both from the bottom-left), then gamma when gamma is given, then saturation
  // when saturation is given: the first sample met in a cell fixes the result of every later
  // sample of that cell, AdjustSaturation taking (red, green, blue). The cache starts empty at
  // each call. A source without pixels (width or height 0) leaves the image and returns false.
  // With an EXIF orientation other than 1 (see picture/orientation.h), source is sampled as the
  // upright picture it shows, exactly as if it had been turned first. The image is w x h =
  // FittedPreviewSize of the upright picture (the header says which): 320 x 240 for a 4:3 one.
  bool Render(const PictureBuffer& source, const GammaTables* gamma, const double* saturation,
              int orientation = 1);

  // The header of the last image rendered (320 x 240 before the first), and its rows of
  // header().biWidth x 3 bytes, bottom-up.
  const BitmapInfoHeader& header() const { return header_; }
  const std::uint8_t* pixels() const { return pixels_.get(); }

 private:
  void Sample(const PictureBuffer& source, const GammaTables* gamma, int width, int height);
  void SampleTurned(const PictureBuffer& source, const GammaTables* gamma, int orientation,
                    int width, int height);
  void Saturate(double s, std::size_t samples);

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
