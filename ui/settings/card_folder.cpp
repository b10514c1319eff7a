// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

#include "ui/settings/card_folder.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/text_compare.h"

namespace kob {

namespace {

constexpr const char* kPicturePattern = "*.jpg";
constexpr const char* kDcimName = "DCIM";

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool HoldsPictures(const std::string& folder, const FileSystem& files) {
  const std::vector<FolderEntry> entries = files.FindFiles(folder, kPicturePattern);
  // A folder named *.jpg is no picture.
  return std::any_of(entries.begin(), entries.end(),
                     [](const FolderEntry& entry) { return !entry.isFolder; });
}

// The names of the subfolders of folder that match pattern in any case, in name order.
std::vector<std::string> SubfolderNames(const std::string& folder, const char* pattern,
                                        const FileSystem& files) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : files.FindFiles(folder, pattern)) {
    // Also leaves out "." and "..", which the pattern "*" matches.
    if (entry.isFolder && !entry.name.starts_with('.')) names.push_back(entry.name);
  }
  // Stable, as the picture list's sort: names equal but for case keep the file system's order.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareIgnoringAsciiCase(a, b) < 0;
  });
  return names;
}

}  // namespace

std::vector<std::string> SubfoldersWithPictures(const std::string& folder,
                                                const FileSystem& files) {
  std::vector<std::string> names = SubfolderNames(folder, "*", files);
  std::erase_if(names, [&](const std::string& name) {
    return !HoldsPictures(Join(folder, name), files);
  });
  return names;
}

std::optional<std::string> FirstCardPictureFolder(const std::string& mediaFolder,
                                                  const FileSystem& files) {
  for (const std::string& card : SubfolderNames(mediaFolder, "*", files)) {
    const std::string cardFolder = Join(mediaFolder, card);
    for (const std::string& dcim : SubfolderNames(cardFolder, kDcimName, files)) {
      const std::string dcimFolder = Join(cardFolder, dcim);
      const std::vector<std::string> found = SubfoldersWithPictures(dcimFolder, files);
      if (!found.empty()) return Join(dcimFolder, found.front());
    }
  }
  return std::nullopt;
}

std::vector<std::string> PictureFoldersBelow(const std::string& folder, const FileSystem& files) {
  std::vector<std::string> found;
  for (const std::string& name : SubfolderNames(folder, "*", files)) {
    const std::string subfolder = Join(folder, name);
    if (HoldsPictures(subfolder, files)) found.push_back(name);
    if (!EqualIgnoringCase(name, kDcimName)) continue;
    for (const std::string& inner : SubfoldersWithPictures(subfolder, files)) {
      found.push_back(name + "/" + inner);
    }
  }
  return found;
}

}  // namespace kob
