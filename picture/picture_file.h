// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "picture/jpeg_reader.h"
#include "picture/jpeg_segments.h"
#include "picture/picture_buffer.h"
#include "picture/picture_metadata.h"
#include "platform/user_messages.h"

namespace kob {

// The one way in to a picture's file, whatever its format: the scan, the preview and the
// conversion read through here. The format is told by the file's first bytes, not its name.
using PictureReadResult = JpegReadResult;

// The format of the file at path by its first bytes: HEIF when they say so, or when they are not
// JPEG's and the name is a HEIF one (so that such a file is refused as a picture, not as a JPEG);
// JPEG otherwise, also for a file that cannot be read (the JPEG reader says so as it always has).
PictureFormat SniffPictureFormat(const std::string& path);

struct PictureReadOptions {
  // The preview's decode: a JPEG's fast decode; a HEIF's thumbnail, where it has one at least
  // minimumWidth x minimumHeight, decoded on two threads.
  bool fast = false;
  // The smallest decode of at least this size, for a JPEG at a reduced DCT scale (see
  // JpegReadOptions); a HEIF has no reduced decode and is decoded whole.
  int minimumWidth = 0;
  int minimumHeight = 0;
  int minimumLongSide = 0;
  int fullSizeUpToWidth = 0;
  // A JPEG whose long side is at most this is decoded at 1 / 8, only to prove it readable (see
  // JpegReadOptions); a HEIF, which is never copied, is decoded whole.
  int smallestScaleUpToLongSide = 0;
  // The preview may show a JPEG's own large thumbnail (its MPF preview) in place of the picture.
  bool embeddedPreview = false;
  // The caller turns the picture upright as metadata.exif.orientation says: the bounds apply to
  // the upright picture, and the orientation is read even when no metadata is asked for.
  bool upright = false;
  // Given the rows as they are decoded (as stored: a picture to be turned is turned after).
  DecodedRows* rows = nullptr;
  // Told the EXIF Orientation (1 for a HEIF, upright by its container) once the metadata has been
  // read, before the first row is decoded.
  std::function<void(int orientation)> beforeDecode;
  // What of a JPEG's head is read besides its EXIF (a HEIF's metadata is read whole).
  HeadSegmentsWanted segments;
};

struct PictureReadInfo {
  PictureFormat format = PictureFormat::Jpeg;
  std::int32_t storedWidth = 0;  // the picture's size in the file (0 until it is known)
  std::int32_t storedHeight = 0;
  int scaleEighths = 8;  // the scale decoded, M of M / 8
  // The decoder's warnings: a picture Loaded with warnings is in part made up.
  long warnings = 0;
  // Why the decode failed or warned, in the decoder's words; empty when neither happened.
  std::string problem;
  // OpenFailed: the system's reason (errno), as JpegReadInfo gives it.
  int openError = 0;
  // A HEIF picture's HEVC image was decoded by FFmpeg's decoder, not libheif's own.
  bool fastHevcDecoder = false;
};

// The same as the JPEG reader gives it, for what takes that: the size, the scale, the warnings.
JpegReadInfo AsJpegReadInfo(const PictureReadInfo& info);

// Decodes the picture at path into picture, as ReadJpegFile or ReadHeifFile does, with their
// messages. metadata, when given, is filled from one reading of the file's metadata (for a JPEG
// the head segments, read once; for a HEIF its boxes). A JPEG's bytes decode exactly as
// ReadJpegFile decodes them.
PictureReadResult ReadPictureFile(const std::string& path, PictureBuffer& picture,
                                  const PictureReadOptions& options, UserMessages& messages,
                                  PictureReadInfo* info = nullptr,
                                  PictureMetadata* metadata = nullptr);

// The metadata alone, for the scan (a JPEG's head segments as wanted says). nullopt when the file
// cannot be read or is no picture.
std::optional<PictureMetadata> ReadPictureMetadata(const std::string& path,
                                                   HeadSegmentsWanted wanted = {});

}  // namespace kob
