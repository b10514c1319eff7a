// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

#include "picture/jpeg_reader.h"
#include "picture/jpeg_segments.h"
#include "picture/picture_buffer.h"
#include "platform/user_messages.h"

namespace kob {

// The smallest preview of its own a picture's file may give the preview pane in place of the
// picture, on its long and its short side.
inline constexpr int kEmbeddedPreviewLongSide = 640;
inline constexpr int kEmbeddedPreviewShortSide = 480;

// Decodes, with options, the large thumbnail that the file at path carries (head: its head
// segments) in place of the picture itself, where that stands for the picture in a preview: it is
// at least 640 x 480, smaller than the picture, and of its shape (sides in the same ratio within
// 1 %). A picture that options decode at full size (within fullSizeUpToWidth) keeps its own
// pixels. true when picture holds the thumbnail; otherwise the caller decodes the picture (after
// a failed decode picture may be empty). Nothing is shown for a thumbnail that cannot be read.
bool ReadEmbeddedPreview(const std::string& path, const JpegHeadSegments& head,
                         PictureBuffer& picture, JpegReadOptions options, UserMessages& messages);

}  // namespace kob
