// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/format_text.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace kob {

namespace {

// The program's text buffers hold 1024 bytes with the terminating zero.
constexpr std::size_t kTextBufferSize = 1024;

// The length of text[0, length) without a UTF-8 sequence that the cut left incomplete.
std::size_t WithoutCutCharacter(const char* text, std::size_t length) {
  std::size_t start = length;
  // A sequence is at most 4 bytes: its lead byte is at most 3 continuation bytes back.
  for (int back = 0; back < 4 && start > 0; ++back) {
    --start;
    const auto byte = static_cast<unsigned char>(text[start]);
    if ((byte & 0xC0) != 0x80) {
      std::size_t sequence = 1;
      if (byte >= 0xF0) {
        sequence = 4;
      } else if (byte >= 0xE0) {
        sequence = 3;
      } else if (byte >= 0xC0) {
        sequence = 2;
      }
      return start + sequence > length ? start : length;
    }
  }
  return length;  // no lead byte nearby: not UTF-8 text, cut where it was cut
}

std::string FormatArguments(const char* format, std::va_list arguments) {
  char buffer[kTextBufferSize];
  const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  if (written < 0) return {};
  std::size_t length = static_cast<std::size_t>(written);
  if (length >= sizeof buffer) length = WithoutCutCharacter(buffer, sizeof buffer - 1);
  return std::string(buffer, length);
}

}  // namespace

std::string FormatText(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = FormatArguments(format, arguments);
  va_end(arguments);
  return text;
}

void ShowFormattedMessage(UserMessages& messages, const char* format, ...) {
  // A translation keeps the conversions of its source, in their order.
  const std::string translated = messages.TranslateText(format);
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = FormatArguments(translated.c_str(), arguments);
  va_end(arguments);
  messages.ShowMessage(text);
}

}  // namespace kob
