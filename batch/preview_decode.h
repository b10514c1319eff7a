// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "platform/user_messages.h"

namespace kob {

// The preview's decode of the picture at path into picture: fast, at the smallest DCT scale that
// still fills the 320 x 240 pane once turned upright (in full for a picture the ladder starts
// from), from the large preview the file carries where that can stand for it; a HEIF picture from
// its thumbnail where that fills the pane, else whole. The metadata is read once, for the
// orientation and that preview, without the XMP and ICC the preview never uses.
// orientation gets the EXIF Orientation to sample with (1 unless autoRotate); info, when given,
// what the file's header said (for TooLarge, the size refused).
JpegReadResult DecodePreviewPicture(const std::string& path, bool autoRotate,
                                    PictureBuffer& picture, UserMessages& messages,
                                    int& orientation, JpegReadInfo* info = nullptr);

}  // namespace kob
