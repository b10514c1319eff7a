// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/too_large_message.h"

#include "picture/format_text.h"

namespace kob {

std::int64_t PixelsToDecode(const JpegReadInfo& info) {
  const auto scaled = [&info](std::int64_t side) { return (side * info.scaleEighths + 7) / 8; };
  return scaled(info.storedWidth) * scaled(info.storedHeight);
}

void ShowTooLargeMessage(UserMessages& messages, const std::string& path, const JpegReadInfo& info) {
  const std::string detail = FormatText(messages.TranslateText(kTooLargeDetail).c_str(),
                                        path.c_str(), static_cast<int>(info.storedWidth),
                                        static_cast<int>(info.storedHeight),
                                        static_cast<long long>(PixelsToDecode(info)));
  messages.ShowMessage(messages.TranslateText(kTooLargeMessage) + '\n' + detail);
}

}  // namespace kob
