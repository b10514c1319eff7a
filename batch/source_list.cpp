// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/source_list.h"

#include <algorithm>
#include <set>
#include <utility>

#include "picture/exif_metadata.h"
#include "platform/format_text.h"
#include "picture/picture_file.h"
#include "platform/clock.h"
#include "platform/picture_files.h"
#include "platform/text_compare.h"
#include "settings/card_folder.h"

namespace kob {

namespace {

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

// The pictures of one folder, appended to found in name order.
void AppendPicturesOf(const std::string& folder, const FileSystem& files,
                      std::vector<FoundPicture>& found) {
  const std::string prefix = FolderWithSeparator(folder);
  const auto first = static_cast<std::ptrdiff_t>(found.size());
  for (const FolderEntry& entry : FindPictureFiles(prefix, files)) {
    found.push_back({prefix + entry.name, entry.lastWriteTime});
  }
  std::stable_sort(found.begin() + first, found.end(),
                   [](const FoundPicture& a, const FoundPicture& b) {
                     return CompareIgnoringAsciiCase(a.path, b.path) < 0;
                   });
}

// The signature of the pictures the list takes: the first kMaxPictures in list order.
std::uint32_t SignatureOf(const std::vector<FoundPicture>& found) {
  std::uint32_t sum = 0;
  const std::size_t listed = std::min(found.size(), static_cast<std::size_t>(kMaxPictures));
  for (std::size_t i = 0; i < listed; ++i) sum += static_cast<std::uint32_t>(found[i].lastWriteTime);
  return sum;
}

}  // namespace

PictureDate ToPictureDate(std::int64_t seconds) {
  const LocalDateTime local = ToLocalDateTime(seconds);
  // A year before 0 AD cannot come from a file time; the modulo keeps 0 to 99 regardless.
  const int year = ((local.year % 100) + 100) % 100;
  return PictureDate{year,         local.month,  local.day, local.hour,
                     local.minute, local.second, local.year};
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

std::vector<FoundPicture> FindListPictures(const std::string& inputFolder,
                                           const FileSystem& files) {
  std::vector<FoundPicture> found;
  // A folder of pictures is listed as it always was, with one search.
  AppendPicturesOf(inputFolder, files, found);
  if (!found.empty()) return found;
  for (const std::string& folder : DcfFoldersOf(inputFolder, files)) {
    AppendPicturesOf(folder, files, found);
  }
  return found;
}

void ScanPictures(SourceList& list, const std::string& inputFolder, const FileSystem& files,
                  WindowSystem& window, DateSource dates) {
  std::vector<FoundPicture> found = FindListPictures(inputFolder, files);
  if (found.size() >= static_cast<std::size_t>(kMaxPictures)) {
    // The list still shows the previous scan while this box is open.
    ShowFormattedMessage(window, "一度に変換できる画像は９９９個までです");
    found.resize(static_cast<std::size_t>(kMaxPictures));
  }
  list.Replace({}, SignatureOf(found));
  window.ClearPictureList();
  for (FoundPicture& picture : found) {
    AddPictureLine(list, std::move(picture.path), files, window, dates);
  }
}

std::optional<PictureDate> ReadDateTaken(const std::string& path) {
  const std::optional<PictureMetadata> metadata = ReadPictureMetadata(path, kExifOnly);
  if (!metadata) return std::nullopt;
  const std::optional<ExifDateTime> taken = metadata->exif.dateTaken;
  if (!taken) return std::nullopt;
  return PictureDate{taken->year % 100, taken->month,  taken->day, taken->hour,
                     taken->minute,     taken->second, taken->year};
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
  return SignatureOf(FindListPictures(inputFolder, files)) == list.folderSignature();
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

bool IsFolderOfThePictures(const std::string& folder, const std::string& inputFolder,
                           const SourceList& list, const FileSystem& files) {
  if (files.IsSameFolder(folder, inputFolder)) return true;
  std::set<std::string> folders;
  for (int i = 0; i < list.count(); ++i) {
    const std::string& path = list.path(i);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) folders.insert(slash == 0 ? "/" : path.substr(0, slash));
  }
  return std::any_of(folders.begin(), folders.end(), [&](const std::string& pictureFolder) {
    return files.IsSameFolder(folder, pictureFolder);
  });
}

}  // namespace kob
