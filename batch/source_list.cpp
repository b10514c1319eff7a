// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/source_list.h"

#include <algorithm>
#include <utility>

#include "picture/exif_metadata.h"
#include "picture/format_text.h"
#include "picture/jpeg_segments.h"
#include "platform/clock.h"
#include "platform/text_compare.h"

namespace kob {

namespace {

constexpr const char* kPicturePattern = "*.jpg";
constexpr std::size_t kLabelCharacters = 8;  // the label of a list line

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offsets of the characters of a UTF-8 text (a stray byte counts as one character).
std::vector<std::size_t> CharacterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsContinuationByte(text[i]) || i == 0) starts.push_back(i);
  }
  return starts;
}

}  // namespace

PictureDate ToPictureDate(std::int64_t seconds) {
  const LocalDateTime local = ToLocalDateTime(seconds);
  // A year before 0 AD cannot come from a file time; the modulo keeps 0 to 99 regardless.
  const int year = ((local.year % 100) + 100) % 100;
  return PictureDate{year, local.month, local.day, local.hour, local.minute, local.second};
}

std::string FolderWithSeparator(const std::string& folder) {
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + "/";
}

void SourceList::RemoveEntry(int i) {
  if (i < 0 || i >= count()) return;
  entries_.erase(entries_.begin() + i);
}

void SourceList::Replace(std::vector<Entry> entries, std::uint32_t signature) {
  entries_ = std::move(entries);
  folderSignature_ = signature;
}

void ScanPictures(SourceList& list, const std::string& inputFolder, const FileSystem& files,
                  WindowSystem& window, DateSource dates) {
  const std::string folder = FolderWithSeparator(inputFolder);
  std::vector<std::string> found;
  std::uint32_t signature = 0;
  for (const FolderEntry& entry : files.FindFiles(folder, kPicturePattern)) {
    if (entry.isFolder) continue;  // a folder named *.jpg is no picture
    found.push_back(folder + entry.name);
    signature += static_cast<std::uint32_t>(entry.lastWriteTime);
    if (static_cast<int>(found.size()) == kMaxPictures) {
      // The list still shows the previous scan while this box is open.
      ShowFormattedMessage(window, "一度に変換できる画像は９９９個までです");
      break;
    }
  }
  // Stable, so that two names equal but for case keep the file system's order.
  std::stable_sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return CompareIgnoringAsciiCase(a, b) < 0;
  });
  list.Replace({}, signature);
  window.ClearPictureList();
  for (std::string& path : found) AddPictureLine(list, std::move(path), files, window, dates);
}

std::optional<PictureDate> ReadDateTaken(const std::string& path) {
  const std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(path);
  if (!head || head->exif.empty()) return std::nullopt;
  const std::optional<ExifDateTime> taken = ReadExifInfo(head->exif).dateTaken;
  if (!taken) return std::nullopt;
  return PictureDate{taken->year % 100, taken->month, taken->day,
                     taken->hour,       taken->minute, taken->second};
}

bool AddPictureLine(SourceList& list, std::string path, const FileSystem& files,
                    WindowSystem& window, DateSource dates) {
  const std::optional<FileTimes> times = files.GetFileTimes(path);
  if (!times) return false;  // vanished since the search: it has no date to show
  std::optional<PictureDate> taken;
  if (dates == DateSource::ExifDateTaken) taken = ReadDateTaken(path);
  const PictureDate date = taken.value_or(ToPictureDate(times->creation.seconds));
  const int index = list.count();
  window.InsertPictureLine(index, PictureLine(path, date));
  list.Append({std::move(path), date});
  return true;
}

bool IsFolderUnchanged(const SourceList& list, const std::string& inputFolder,
                       const FileSystem& files) {
  std::uint32_t sum = 0;
  int counted = 0;
  for (const FolderEntry& entry : files.FindFiles(FolderWithSeparator(inputFolder),
                                                  kPicturePattern)) {
    if (entry.isFolder) continue;
    sum += static_cast<std::uint32_t>(entry.lastWriteTime);
    // The scan lists no more than this; a larger card must still count as unchanged.
    if (++counted == kMaxPictures) break;
  }
  return sum == list.folderSignature();
}

std::string PictureLine(const std::string& path, const PictureDate& date) {
  // The name's own characters only: a short name must never show a piece of its folder.
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::vector<std::size_t> starts = CharacterStarts(stem);
  const std::size_t characters = starts.size();
  const std::size_t first = characters > kLabelCharacters ? characters - kLabelCharacters : 0;
  std::string line(1, ' ');
  if (first < characters) line.append(stem, starts[first], std::string::npos);
  // Padded to the label's width, so that the dates of short names stand in one column.
  line.append(kLabelCharacters - std::min(characters, kLabelCharacters), ' ');
  line += FormatText(" %2d/%2d/%2d %2d:%02d:%02d", date.year, date.month, date.day, date.hour,
                     date.minute, date.second);
  return line;
}

}  // namespace kob
