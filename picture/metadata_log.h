// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kob {

inline constexpr std::size_t kMaxReasonLength = 160;  // characters of a warning's reason

// What the EXIF library logged on this thread for the life of the object: its first error, and
// when asked its first warning too. The library's log is process-wide and routed here once, so
// that none of its messages reach the standard error stream on their own.
class MetadataLibraryLog {
 public:
  explicit MetadataLibraryLog(bool withWarnings = false);
  ~MetadataLibraryLog();
  MetadataLibraryLog(const MetadataLibraryLog&) = delete;
  MetadataLibraryLog& operator=(const MetadataLibraryLog&) = delete;

  // The first message at error level (or warning level when asked); empty when there was none.
  std::string_view first() const { return first_; }
  // Called by the library's log handler; copies into a fixed array, as it runs in destructors.
  void Record(int level, const char* message) noexcept;

 private:
  bool withWarnings_;
  char first_[kMaxReasonLength + 1] = {};
  MetadataLibraryLog* outer_;
};

// The metadata warnings given on this thread for the life of the object, for the caller to tell
// with the picture's name: nothing of picture/ writes to the standard error stream.
class MetadataWarnings {
 public:
  MetadataWarnings();
  ~MetadataWarnings();
  MetadataWarnings(const MetadataWarnings&) = delete;
  MetadataWarnings& operator=(const MetadataWarnings&) = delete;

  // "<subject> of the picture <what>: <reason>", one for each warning, in order.
  const std::vector<std::string>& lines() const { return lines_; }
  void Add(const char* line) noexcept;

 private:
  std::vector<std::string> lines_;
  MetadataWarnings* outer_;
};

// One line "<subject> of the picture <what>: <reason>", whatever the reason holds (the library's
// messages end in a newline and may quote bytes of the file), for the innermost MetadataWarnings
// of this thread; dropped where none is. Throws nothing, so that catch blocks may call it.
void WarnAboutMetadata(const char* subject, const char* what, std::string_view reason) noexcept;

}  // namespace kob
