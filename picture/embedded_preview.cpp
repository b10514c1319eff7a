// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/embedded_preview.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace kob {

namespace {

// Sides in the same ratio within 1 %: a camera rounds its preview's sides to whole blocks.
bool SameShape(std::int64_t width, std::int64_t height, std::int64_t otherWidth,
               std::int64_t otherHeight) {
  // Cross-multiplying in 64 bits avoids division: 1616 x 1080 against 6000 x 4000 gives 6464000
  // and 6480000, and 16000 x 100 is within 6464000, so it passes.
  return std::llabs(width * otherHeight - height * otherWidth) * 100 <= width * otherHeight;
}

// Compares longer with longer and shorter with shorter, so an upright 480 x 640 passes too.
bool LargeEnough(std::int32_t width, std::int32_t height) {
  return std::max(width, height) >= kEmbeddedPreviewLongSide &&
         std::min(width, height) >= kEmbeddedPreviewShortSide;
}

}  // namespace

bool ReadEmbeddedPreview(const std::string& path, const JpegHeadSegments& head,
                         PictureBuffer& picture, JpegReadOptions options, UserMessages& messages) {
  if (!head.mpfPreview || head.frameWidth <= 0 || head.frameHeight <= 0) return false;
  if (options.fullSizeUpToWidth > 0 && head.frameWidth <= options.fullSizeUpToWidth) return false;
  // Only head segments are read here, so an unsuitable thumbnail is turned down before picture is
  // touched.
  const std::optional<JpegHeadSegments> own = ReadJpegHeadSegments(path, {}, head.mpfPreview->offset);
  if (!own || !LargeEnough(own->frameWidth, own->frameHeight) ||
      own->frameWidth >= head.frameWidth ||
      !SameShape(own->frameWidth, own->frameHeight, head.frameWidth, head.frameHeight)) {
    return false;
  }
  // options is this function's own copy, so the caller's settings still suit decoding the main
  // picture afterwards.
  options.streamOffset = head.mpfPreview->offset;
  options.reportFailure = false;
  options.fullSizeUpToWidth = 0;
  JpegReadInfo info;
  // A decode with warnings, or of another size than the head announced, also returns false, though
  // picture may already have been written.
  return ReadJpegFile(path, picture, options, messages, &info) == JpegReadResult::Loaded &&
         info.warnings == 0 && info.storedWidth == own->frameWidth &&
         info.storedHeight == own->frameHeight;
}

}  // namespace kob
