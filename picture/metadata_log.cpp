// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/metadata_log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <exiv2/error.hpp>

namespace kob {

namespace {

thread_local MetadataLibraryLog* tLog = nullptr;
thread_local MetadataWarnings* tWarnings = nullptr;

void RecordLibraryMessage(int level, const char* message) noexcept {
  if (tLog != nullptr) tLog->Record(level, message);
}

// Set once, before any thread uses the library. Warnings are passed on to the handler, which
// keeps them only for a log that asked: the library warns about much that is harmless in a
// camera's file (an unknown maker note, a tag of an unexpected type).
void RouteLibraryLogOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
    Exiv2::LogMsg::setHandler(RecordLibraryMessage);
  });
}

}  // namespace

MetadataLibraryLog::MetadataLibraryLog(bool withWarnings)
    : withWarnings_(withWarnings), outer_(tLog) {
  RouteLibraryLogOnce();
  tLog = this;
}

MetadataLibraryLog::~MetadataLibraryLog() { tLog = outer_; }

void MetadataLibraryLog::Record(int level, const char* message) noexcept {
  const int lowest = withWarnings_ ? Exiv2::LogMsg::warn : Exiv2::LogMsg::error;
  if (level < lowest || first_[0] != '\0') return;
  const char* text = message != nullptr && *message != '\0' ? message : "error";
  std::snprintf(first_, sizeof first_, "%s", text);
}

void WarnAboutMetadata(const char* subject, const char* what, std::string_view reason) noexcept {
  char line[kMaxReasonLength + 1];
  std::size_t length = std::min(reason.size(), kMaxReasonLength);
  while (length > 0 && (reason[length - 1] == '\n' || reason[length - 1] == ' ')) --length;
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(reason[i]);
    line[i] = c < 0x20 || c == 0x7F ? ' ' : reason[i];
  }
  line[length] = '\0';
  if (tWarnings == nullptr) return;
  char text[kMaxReasonLength + 128];
  std::snprintf(text, sizeof text, "%s of the picture %s: %s", subject, what, line);
  tWarnings->Add(text);
}

MetadataWarnings::MetadataWarnings() : outer_(tWarnings) { tWarnings = this; }

MetadataWarnings::~MetadataWarnings() { tWarnings = outer_; }

void MetadataWarnings::Add(const char* line) noexcept {
  try {
    lines_.emplace_back(line);
  } catch (...) {
    // Without the memory for the line, the warning is lost, not the picture.
  }
}

}  // namespace kob
