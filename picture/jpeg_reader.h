// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_buffer.h"
#include "platform/user_messages.h"

namespace kob {

enum class JpegReadResult {
  Loaded,      // header and the first width x height x 3 bytes of the pixels replaced
  OpenFailed,  // the file cannot be opened; message shown; picture unchanged
  TooLarge,    // more pixels than the capacity; nothing shown; picture unchanged
  Damaged,     // not JPEG data, damaged, unsupported or hostile; message shown. Found before any
               // pixel was stored: picture unchanged; found later: the picture is empty (0 x 0)
};

// Decodes the JPEG file at path into picture: blue, green, red, bottom row first. fast selects
// the preview's decode (fast IDCT, plain upsampling, no block smoothing); otherwise full quality.
// Greyscale is stored as three equal channels; Adobe CMYK and YCCK are converted.
// The wait pointer is shown while it works.
JpegReadResult ReadJpegFile(const std::string& path, PictureBuffer& picture, bool fast,
                            UserMessages& messages);

// Work done on the decoded rows while they are still in the cache, between the library's calls.
class DecodedRows {
 public:
  virtual ~DecodedRows() = default;
  // Once the decoded size (at scale M / 8, scaleEighths = M) is known, before the first row:
  // whether the rows are wanted. Not called for a picture whose rows are converted after the
  // library's (CMYK, YCCK).
  virtual bool Begin(std::int32_t width, std::int32_t height, int scaleEighths) = 0;
  // Where memory rows first .. first + count - 1 (bottom row first) of the next piece are to be
  // decoded: count rows of width x 3 bytes, row first at the start; null for their places in the
  // picture. A piece decoded elsewhere never reaches the picture, whose pixels are then left as
  // they were (its header is still set).
  virtual std::uint8_t* PieceRows(std::int32_t /*first*/, std::int32_t /*count*/) {
    return nullptr;
  }
  // The piece holds its decoded bytes at rows (row first there, the others after it), and may be
  // changed. Pieces of 16 rows come from the top of the picture down, the last one smaller.
  virtual void Take(std::uint8_t* rows, std::int32_t first, std::int32_t count) = 0;
};

// How a picture is decoded: the decode of ReadJpegFile above, and optionally a reduced-scale decode
// by the library's DCT scaling (M / 8, M = 1 .. 8) for pictures much larger than what they are
// decoded for.
struct JpegReadOptions {
  bool fast = false;
  // The smallest scale M / 8 whose decoded picture is still at least minimumWidth x minimumHeight
  // (each 0: no bound on that side); both 0: the full size. With axesSwapped the bounds apply to
  // the picture turned a quarter (minimumWidth to the stored height), for a picture that is to be
  // turned upright after the decode.
  int minimumWidth = 0;
  int minimumHeight = 0;
  bool axesSwapped = false;
  // Beside those, the smallest scale whose decoded long side (the width or the height, whichever
  // is larger, turned or not) is still at least this (0: no bound).
  int minimumLongSide = 0;
  // A picture whose long side as stored is at most this (0: none) is decoded at the smallest
  // scale, 1 / 8, whatever the bounds: enough to prove that it can be read, where its bytes are
  // only copied.
  int smallestScaleUpToLongSide = 0;
  // A picture at most this wide as stored is decoded at full size whatever the bounds (0: none).
  int fullSizeUpToWidth = 0;
  // Given the rows as they are decoded, where not null.
  DecodedRows* rows = nullptr;
  // Where the JPEG stream to decode begins in the file: a picture embedded in it (an MPF preview).
  std::uint64_t streamOffset = 0;
  // Whether a file that cannot be read shows the read message: a caller that falls back to
  // another picture of the same file keeps quiet about the first.
  bool reportFailure = true;
};

// What the file's header said, filled once the header has been read (also for TooLarge).
struct JpegReadInfo {
  std::int32_t storedWidth = 0;  // the picture's size in the file
  std::int32_t storedHeight = 0;
  int scaleEighths = 8;  // the scale decoded, M of M / 8
  // The library's warnings during the decode (data that ends early, bytes out of place): a picture
  // Loaded with warnings is in part made up (grey where the data ended).
  long warnings = 0;
  // OpenFailed: the system's reason (errno) the file could not be opened (ENOENT for a picture
  // that vanished, EACCES, EISDIR), 0 when it is no regular file of another kind.
  int openError = 0;
  // What made the decode fail or warn first, in the library's words (or the reader's own, for a
  // file refused as hostile); empty when neither happened. Nothing goes to standard error.
  std::string problem;
};

// As above, with the options; the capacity test applies to the size actually decoded. info, when
// given, is filled as soon as the header has been read.
JpegReadResult ReadJpegFile(const std::string& path, PictureBuffer& picture,
                            const JpegReadOptions& options, UserMessages& messages,
                            JpegReadInfo* info = nullptr);

}  // namespace kob
