// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

#include "platform/user_messages.h"

namespace kob {

// printf-style formatting of integers (%d with width and zero padding, as in "%02d"), characters
// and strings, cut at 1023 bytes as the program's 1024-byte text buffers are. Never cuts inside a
// UTF-8 character.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats as FormatText does, after the format is put in the user's language by
// messages.TranslateText, and shows the text in a modal message box with an OK button.
void ShowFormattedMessage(UserMessages& messages, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace kob
