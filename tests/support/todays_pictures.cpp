// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/todays_pictures.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"

namespace kob::test {

// Writes both JPEG files from the same gradient and returns their paths. A failed write is
// reported as a test failure, but the paths are still returned, since EXPECT_TRUE does not stop
// the function.
TodaysPictures WriteTodaysPictures(const std::string& folder) {
  TodaysPictures pictures{folder + "/DSC00001.JPG", folder + "/IMG_0001.JPG"};
  EXPECT_TRUE(WriteTestJpeg(pictures.camera, 6000, 4000, GradientPixel, {.quality = 90}));
  ExifBlockContent exif;
  exif.ifd0.push_back(ShortField(exif.order, tiff_tag::kOrientation, 6));
  const std::vector<std::uint8_t> phone =
      EncodeTestJpeg(4032, 3024, GradientPixel, {.quality = 90});
  // The length 6 is given because a string built from the literal alone would end at the first
  // NUL, with 4 bytes.
  EXPECT_TRUE(WriteBytes(
      pictures.phone,
      WithHeadSegments(phone, {JpegSegment(0xE1, SegmentPayload(std::string("Exif\0\0", 6),
                                                                 MakeExifBlock(exif)))})));
  return pictures;
}

}  // namespace kob::test
