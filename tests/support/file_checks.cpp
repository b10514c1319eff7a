// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/file_checks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace kob::test {

// Sets and reads what tests compare about files: last-write times, folder listings, and the
// comment and picture size held in a JPEG's header. Both JPEG readers hand a callback to one
// segment walker, which stops as soon as the callback returns true. They work on bytes already in
// memory, while the other functions go to the file system by path.
void SetLastWrite(const std::string& path, std::int64_t seconds) {
  // UTIME_OMIT leaves the access time alone; the second entry is the modification time.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    ADD_FAILURE() << "cannot set the time of " << path;
}

std::int64_t LastWriteSeconds(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return -1;
  return status.st_mtim.tv_sec;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  // A folder that cannot be opened gives an empty list, as the error code keeps the constructor
  // from throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Calls visit(marker, segment start, segment length) for each segment before the scan data.
template <typename Visit>
void ForEachSegment(const std::vector<std::uint8_t>& bytes, Visit visit) {
  std::size_t i = 2;
  while (i + 4 <= bytes.size() && bytes[i] == 0xFF) {
    const std::uint8_t marker = bytes[i + 1];
    // The length counts its own two bytes but not the marker: 00 10 means 14 payload bytes, with
    // the next segment 18 bytes on.
    const std::size_t length = static_cast<std::size_t>(bytes[i + 2] << 8 | bytes[i + 3]);
    if (i + 2 + length > bytes.size()) return;
    if (visit(marker, i + 4, length - 2)) return;
    if (marker == 0xDA) return;
    i += 2 + length;
  }
}

}  // namespace

std::optional<std::string> JpegComment(const std::vector<std::uint8_t>& bytes) {
  std::optional<std::string> comment;
  ForEachSegment(bytes, [&](std::uint8_t marker, std::size_t start, std::size_t length) {
    if (marker != 0xFE) return false;
    comment = std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                          bytes.begin() + static_cast<std::ptrdiff_t>(start + length));
    return true;
  });
  return comment;
}

std::optional<std::pair<int, int>> JpegSize(const std::vector<std::uint8_t>& bytes) {
  std::optional<std::pair<int, int>> size;
  ForEachSegment(bytes, [&](std::uint8_t marker, std::size_t start, std::size_t) {
    if (marker < 0xC0 || marker > 0xC2) return false;
    // One precision byte comes first, then height before width: 01 E0 02 80 gives 640 x 480.
    const int height = bytes[start + 1] << 8 | bytes[start + 2];
    const int width = bytes[start + 3] << 8 | bytes[start + 4];
    size = std::make_pair(width, height);
    return true;
  });
  return size;
}

}  // namespace kob::test
