// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/window_system.h"

namespace kob {

// The creation time of a picture's file in local time, as the list shows it and names are made.
struct PictureDate {
  int year = 0;  // calendar year modulo 100: 1997 gives 97, 2003 gives 3
  int month = 0;  // 1 to 12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  // The whole year, which the comment records; 0 where only the two-digit year is known.
  int fullYear = 0;
};

inline constexpr int kMaxPictures = 999;

// Where a picture's date comes from.
enum class DateSource {
  FileCreation,   // its file's creation time
  ExifDateTaken,  // its EXIF date taken; the file's creation time when it has none
};

// seconds since 1 January 1970 UTC, in the local time zone.
PictureDate ToPictureDate(std::int64_t seconds);

// folder with a "/" appended unless it already ends in one.
std::string FolderWithSeparator(const std::string& folder);

// The pictures of the input folder: line i of picture list 1018 is always entry i.
class SourceList {
 public:
  int count() const { return static_cast<int>(entries_.size()); }
  const std::string& path(int i) const { return entries_[static_cast<std::size_t>(i)].path; }
  const PictureDate& date(int i) const { return entries_[static_cast<std::size_t>(i)].date; }
  // Sum of the last-write seconds of the listed files at the last scan, wrapping at 2^32.
  std::uint32_t folderSignature() const { return folderSignature_; }

  // Entry i removed, the later ones moved down one place; the signature is kept, so the folder
  // then counts as changed.
  void RemoveEntry(int i);

  struct Entry {
    std::string path;
    PictureDate date;
  };
  // What a scan puts in place: the sorted entries and their signature.
  void Replace(std::vector<Entry> entries, std::uint32_t signature);
  void Append(Entry entry) { entries_.push_back(std::move(entry)); }

 private:
  std::vector<Entry> entries_;
  std::uint32_t folderSignature_ = 0;
};

// A picture file a search found, with the last-write seconds the folder signature sums.
struct FoundPicture {
  std::string path;
  std::int64_t lastWriteTime = 0;
};

// Every picture the list of inputFolder holds, in list order and without the limit: those of
// inputFolder itself; where it holds none and is a card's root or its DCIM folder, those of each
// of its DCF folders in name order (DcfFoldersOf), folder by folder. Each folder's are sorted by
// CompareIgnoringAsciiCase, stably, so that names equal but for case keep the file system's order.
std::vector<FoundPicture> FindListPictures(const std::string& inputFolder,
                                           const FileSystem& files);

// Rebuilds list and picture list 1018 from the first kMaxPictures of FindListPictures (the limit
// message shown once when reached). Files that vanish before their time is read are left out.
// Leaves 1018 without a selection. The caller resets the run's nextIndex (ConversionRun does).
void ScanPictures(SourceList& list, const std::string& inputFolder, const FileSystem& files,
                  WindowSystem& window, DateSource dates = DateSource::FileCreation);

// Reads the date of path (its creation time, or its EXIF date taken as dates says) and appends
// the entry with its line to list and list 1018; false (nothing added) when the file has
// vanished and has no time to read.
bool AddPictureLine(SourceList& list, std::string path, const FileSystem& files,
                    WindowSystem& window, DateSource dates = DateSource::FileCreation);

// The date taken that the picture's EXIF records, read from its metadata only; nullopt
// when it has none or none that is valid.
std::optional<PictureDate> ReadDateTaken(const std::string& path);

// True when the pictures of inputFolder, summed as the scan sums them (the first kMaxPictures in
// list order, over every folder the list takes), give the list's signature.
bool IsFolderUnchanged(const SourceList& list, const std::string& inputFolder,
                       const FileSystem& files);

// The line of list 1018 for a picture: " PIC00001 97/ 8/13 13:05:09". The label is the last 8
// characters (not bytes) of the file name before its extension, padded with blanks to 8.
std::string PictureLine(const std::string& path, const PictureDate& date);

// Whether folder is the input folder or one the list takes pictures from (a card's DCF folder),
// by device and inode: converted files written there would be pictures of the card at the next
// run, which would double it each time.
bool IsFolderOfThePictures(const std::string& folder, const std::string& inputFolder,
                           const SourceList& list, const FileSystem& files);

}  // namespace kob
