// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>
#include <vector>

#include "picture/exif_metadata.h"
#include "picture/jpeg_segments.h"

namespace kob {

// The formats a picture file can hold, told by its first bytes.
enum class PictureFormat {
  Jpeg,
  Heif,  // HEIC and the other HEIF brands libheif reads
};

// What a picture's file says besides its pixels, read once per reading of the file.
struct PictureMetadata {
  PictureFormat format = PictureFormat::Jpeg;
  // The segments a JPEG carries them in: the EXIF TIFF structure, the XMP segment's payload and
  // the ICC profile as APP2 payloads. A HEIF's EXIF, XMP and colour profile are put in the same
  // form (a colour profile given only as a non-sRGB nclx, as an ICC profile made for it).
  JpegHeadSegments segments;
  // The orientation still to apply to the decoded pixels and the date taken. A HEIF's pixels
  // come upright from its container's own transformations: its orientation is always 1.
  ExifInfo exif;
  // Why something of the metadata was left out, one line each ("EXIF data of the picture ignored:
  // ..."), for the caller to tell with the picture's name.
  std::vector<std::string> warnings;
};

}  // namespace kob
