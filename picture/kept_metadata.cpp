// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/kept_metadata.h"

#include <iterator>

#include "picture/exif_metadata.h"
#include "picture/icc_profile.h"
#include "picture/metadata_log.h"
#include "picture/xmp_metadata.h"

namespace kob {

namespace {

// Prepares a source picture's EXIF, XMP and ICC data for its re-encoded copy. The constructor does
// all the conversion and stores finished payloads; segments() then only pairs the non-empty ones
// with their markers. A part that was absent or could not be carried is an empty member and so
// yields no segment.
constexpr int kApp1 = 0xE1;
constexpr int kApp2 = 0xE2;
constexpr char kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr char kNotCarried[] = "not carried over";

}  // namespace

KeptMetadata::KeptMetadata(const JpegHeadSegments& source, const KeptMetadataOptions& options) {
  if (!source.exif.empty()) {
    const std::vector<std::uint8_t> tiff = MakeKeptExif(
        source.exif, options.width, options.height, options.uprighted, options.keepLocation);
    if (!tiff.empty()) {
      // Added only once a structure exists: the identifier alone would make exif_ non-empty, and
      // segments() would emit an APP1 with no EXIF in it.
      exif_.assign(std::begin(kExifId), std::end(kExifId));
      exif_.insert(exif_.end(), tiff.begin(), tiff.end());
    }
  }
  if (!source.xmp.empty()) {
    KeptXmp xmp = MakeKeptXmp(source.xmp, options.width, options.height, options.uprighted,
                              options.keepLocation);
    if (!xmp.problem.empty()) WarnAboutMetadata("XMP data", kNotCarried, xmp.problem);
    xmp_ = std::move(xmp.payload);
  }
  // The overflow flag is enough by itself, so that a profile with no chunks in source.icc can
  // still get its warning.
  if (!source.icc.empty() || source.iccOverflow) {
    const AssembledIccProfile icc = IccProfileForRgbOutput(source.icc, source.iccOverflow);
    if (!icc.problem.empty()) WarnAboutMetadata("ICC profile", kNotCarried, icc.problem);
    icc_ = IccProfileSegments(icc.profile);
  }
}

std::vector<JpegSegment> KeptMetadata::segments() const {
  std::vector<JpegSegment> segments;
  if (!exif_.empty()) segments.push_back({kApp1, exif_});
  if (!xmp_.empty()) segments.push_back({kApp1, xmp_});
  for (const std::vector<std::uint8_t>& chunk : icc_) segments.push_back({kApp2, chunk});
  return segments;
}

}  // namespace kob
