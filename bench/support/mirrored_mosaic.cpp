// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "bench/support/mirrored_mosaic.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "picture/jpeg_reader.h"
#include "picture/jpeg_writer.h"
#include "picture/picture_buffer.h"

namespace kob::bench {

// Builds a large test picture by reflecting a fixed-size mosaic past its right and bottom edges,
// and optionally encodes it to a file. WriteMirroredMosaic gets its pixels from MirrorMosaic,
// which checks the size, decodes, then copies pixel by pixel between two bottom-up buffers.
bool MirrorMosaic(const std::string& mosaicPath, int width, int height, PictureBuffer& large,
                  UserMessages& messages) {
  constexpr int kMosaicWidth = 4000;
  constexpr int kMosaicHeight = 3000;
  // One reflection covers indices up to 2n - 1; beyond that mirror would turn negative.
  if (width <= 0 || height <= 0 || width > 2 * kMosaicWidth || height > 2 * kMosaicHeight) {
    std::fprintf(stderr, "the mosaic cannot be mirrored out to %d x %d\n", width, height);
    return false;
  }
  PictureBuffer mosaic;
  if (!mosaic.Allocate(kMosaicWidth * kMosaicHeight) || !large.Allocate(width * height) ||
      ReadJpegFile(mosaicPath, mosaic, false, messages) != JpegReadResult::Loaded ||
      mosaic.width() != kMosaicWidth || mosaic.height() != kMosaicHeight) {
    std::fprintf(stderr, "cannot decode the mosaic %s\n", mosaicPath.c_str());
    return false;
  }
  // With n = 4000, 3999 and 4000 both give 3999, so the edge pixel repeats at the seam, and 5999
  // gives 2000.
  auto mirror = [](int i, int n) { return i < n ? i : 2 * n - 1 - i; };
  InitPictureHeader(large.header, width, height, 24);
  for (int y = 0; y < height; ++y) {
    // Rows bottom-up in both pictures: row y from the top of each.
    const std::uint8_t* from =
        mosaic.pixels() +
        static_cast<std::size_t>(kMosaicHeight - 1 - mirror(y, kMosaicHeight)) * kMosaicWidth * 3;
    // With height 4000, y = 0 fills stored row 3999 from mosaic row 2999.
    std::uint8_t* to = large.pixels() + static_cast<std::size_t>(height - 1 - y) * width * 3;
    for (int x = 0; x < width; ++x) {
      std::memcpy(to + static_cast<std::size_t>(x) * 3,
                  from + static_cast<std::size_t>(mirror(x, kMosaicWidth)) * 3, 3);
    }
  }
  return true;
}

bool WriteMirroredMosaic(const std::string& mosaicPath, int width, int height,
                         const std::string& path, std::string_view comment,
                         UserMessages& messages) {
  PictureBuffer large;
  // MirrorMosaic has already printed the reason.
  if (!MirrorMosaic(mosaicPath, width, height, large, messages)) return false;
  if (!WriteJpegFile(path, 90, large.header, large.pixels(), comment, messages)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace kob::bench
