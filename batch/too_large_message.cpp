// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/too_large_message.h"

#include "platform/format_text.h"

namespace kob {

// Computes how many pixels a refused picture needs and words the message that says so.
// ShowTooLargeMessage passes that count to TooLargeDetail and shows the result under the general
// line.
std::int64_t PixelsToDecode(const JpegReadInfo& info) {
  // Adding 7 rounds up: a side of 4001 at 4 eighths gives 16011 / 8 = 2001. The 64-bit side keeps
  // the products from overflowing 32 bits.
  const auto scaled = [&info](std::int64_t side) { return (side * info.scaleEighths + 7) / 8; };
  return scaled(info.storedWidth) * scaled(info.storedHeight);
}

std::string TooLargeDetail(UserMessages& messages, const std::string& path, std::int32_t width,
                           std::int32_t height, std::int64_t pixelsNeeded) {
  return FormatText(messages.TranslateText(kTooLargeDetail).c_str(), path.c_str(),
                    static_cast<int>(width), static_cast<int>(height),
                    static_cast<long long>(pixelsNeeded));
}

void ShowTooLargeMessage(UserMessages& messages, const std::string& path, const JpegReadInfo& info) {
  messages.ShowMessage(messages.TranslateText(kTooLargeMessage) + '\n' +
                       TooLargeDetail(messages, path, info.storedWidth, info.storedHeight,
                                      PixelsToDecode(info)));
}

}  // namespace kob
