// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/preview_decode.h"

#include "batch/conversion.h"
#include "picture/picture_file.h"
#include "picture/preview_renderer.h"

namespace kob {

JpegReadResult DecodePreviewPicture(const std::string& path, bool autoRotate,
                                    PictureBuffer& picture, UserMessages& messages,
                                    int& orientation, JpegReadInfo* info) {
  // Through the picture-file entry point, which reads the metadata once: a HEIF picture from its
  // thumbnail where that fills the pane, upright by its container.
  PictureReadOptions options;
  options.fast = true;
  options.minimumWidth = PreviewRenderer::kWidth;
  options.minimumHeight = PreviewRenderer::kHeight;
  options.fullSizeUpToWidth = kLadderSourceWidth;
  options.upright = autoRotate;
  options.embeddedPreview = true;
  options.segments = kWithoutXmpOrIcc;
  PictureMetadata metadata;
  PictureReadInfo read;
  const JpegReadResult result =
      ReadPictureFile(path, picture, options, messages, &read, autoRotate ? &metadata : nullptr);
  orientation = autoRotate ? metadata.exif.orientation : 1;
  if (info != nullptr) *info = AsJpegReadInfo(read);
  return result;
}

}  // namespace kob
