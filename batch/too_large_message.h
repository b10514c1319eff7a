// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <string>

#include "picture/jpeg_reader.h"
#include "platform/user_messages.h"

namespace kob {

inline constexpr char kTooLargeMessage[] = "このサイズの画像ファイルはサポートしていません";
// The second line: the file, its size as stored, and the MaxPixel its decode needs.
inline constexpr char kTooLargeDetail[] = "【%s】は %d x %d 画素で、MaxPixel=%lld が必要です";

// The pixels a decode at info's scale needs: the decoded size at M / 8 rounds up, as the library
// computes it.
std::int64_t PixelsToDecode(const JpegReadInfo& info);

// The second line, in the user's language: which file, how large as stored (width x height) and
// the MaxPixel its decode needs.
std::string TooLargeDetail(UserMessages& messages, const std::string& path, std::int32_t width,
                           std::int32_t height, std::int64_t pixelsNeeded);

// The message of a picture larger than the buffers, with its second line.
void ShowTooLargeMessage(UserMessages& messages, const std::string& path, const JpegReadInfo& info);

}  // namespace kob
