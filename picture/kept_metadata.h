// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <vector>

#include "picture/jpeg_segments.h"
#include "picture/jpeg_writer.h"

namespace kob {

struct KeptMetadataOptions {
  int width = 0;  // of the new picture
  int height = 0;
  bool uprighted = false;     // its pixels were turned as the EXIF Orientation said
  bool keepLocation = false;  // with the GPS data and the XMP's place names
};

// The source's metadata as a re-encoded picture carries it: the EXIF made to fit the new pixels
// (MakeKeptExif), the XMP likewise (MakeKeptXmp), and the ICC profile put together again and
// split as libjpeg splits it, when it is an RGB one. Each part that cannot be carried is left out
// with one warning line.
class KeptMetadata {
 public:
  KeptMetadata(const JpegHeadSegments& source, const KeptMetadataOptions& options);

  // The APP1 and APP2 segments in the order they are written: EXIF, XMP, the profile's chunks.
  // They point into this object.
  std::vector<JpegSegment> segments() const;

 private:
  std::vector<std::uint8_t> exif_;  // "Exif\0\0" and the structure
  std::vector<std::uint8_t> xmp_;
  std::vector<std::vector<std::uint8_t>> icc_;
};

}  // namespace kob
