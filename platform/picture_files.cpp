// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/picture_files.h"

namespace kob {

namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  const std::string_view end = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = end[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsHeifFileName(std::string_view name) {
  return EndsWithIgnoringCase(name, ".heic") || EndsWithIgnoringCase(name, ".heif") ||
         EndsWithIgnoringCase(name, ".hif");
}

bool IsPictureFileName(std::string_view name) {
  return EndsWithIgnoringCase(name, ".jpg") || IsHeifFileName(name);
}

std::vector<FolderEntry> FindPictureFiles(const std::string& folder, const FileSystem& files) {
  // One search of every name, not one per pattern: the file system's order is kept across formats.
  std::vector<FolderEntry> pictures = files.FindFiles(folder, "*");
  std::erase_if(pictures, [](const FolderEntry& entry) {
    return entry.isFolder || !IsPictureFileName(entry.name);
  });
  return pictures;
}

}  // namespace kob
