// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/preview_decode.h"

#include <optional>

#include "batch/conversion.h"
#include "picture/embedded_preview.h"
#include "picture/jpeg_segments.h"
#include "picture/orientation.h"
#include "picture/preview_renderer.h"

namespace kob {

JpegReadResult DecodePreviewPicture(const std::string& path, bool autoRotate,
                                    PictureBuffer& picture, UserMessages& messages,
                                    int& orientation, JpegReadInfo* info) {
  const std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(path, kWithoutXmpOrIcc);
  orientation = autoRotate ? OrientationOf(head) : 1;
  JpegReadOptions options;
  options.fast = true;
  options.minimumWidth = PreviewRenderer::kWidth;
  options.minimumHeight = PreviewRenderer::kHeight;
  options.axesSwapped = SwapsAxes(orientation);
  options.fullSizeUpToWidth = kLadderSourceWidth;
  if (head && ReadEmbeddedPreview(path, *head, picture, options, messages)) {
    return JpegReadResult::Loaded;
  }
  return ReadJpegFile(path, picture, options, messages, info);
}

}  // namespace kob
