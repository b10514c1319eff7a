// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/bitmap_header.h"
#include "platform/user_messages.h"

namespace kob {

// The message of a new file that could not be made, with its full path; the drivers that add the
// system's reason find it among a picture's messages by this text.
inline constexpr char kCreateFileMessage[] = "J６iファイル【%s】を作成できませんでした";

// Encodes the biWidth x biHeight picture of pixels (blue, green, red, bottom row first) as a
// baseline JFIF file at path with quality (1 to 100) and one comment segment holding exactly the
// bytes of comment, directly after the JFIF header. The file is new: an existing file of that name
// is never replaced. On any failure nothing stays behind, the create message is shown and the
// result is false.
bool WriteJpegFile(const std::string& path, int quality, const BitmapInfoHeader& header,
                   const std::uint8_t* pixels, std::string_view comment, UserMessages& messages);

// A segment carried over from the source picture: its marker (0xE1 for APP1, ...) and payload,
// at most 65533 bytes.
struct JpegSegment {
  int marker = 0;
  std::span<const std::uint8_t> payload;
};

// As above, with segments written in their order right after the comment segment. A segment that
// does not fit one is a failure like any other.
bool WriteJpegFile(const std::string& path, int quality, const BitmapInfoHeader& header,
                   const std::uint8_t* pixels, std::string_view comment,
                   std::span<const JpegSegment> segments, UserMessages& messages);

}  // namespace kob
