// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/picture_files.h"

namespace kob {

std::vector<FolderEntry> FindPictureFiles(const std::string& folder, const FileSystem& files) {
  std::vector<FolderEntry> pictures = files.FindFiles(folder, "*.jpg");
  std::erase_if(pictures, [](const FolderEntry& entry) { return entry.isFolder; });
  return pictures;
}

}  // namespace kob
