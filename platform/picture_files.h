// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kob {

// Names of picture files, in any letter case: *.jpg, and the HEIF pictures of phones, *.heic,
// *.heif and *.hif.
bool IsPictureFileName(std::string_view name);
bool IsHeifFileName(std::string_view name);

// The entries of folder that the picture list takes for pictures, in the file system's order:
// files named as pictures (IsPictureFileName). A folder of such a name is none; a link that leads to no
// file is kept, for its caller to leave out or name. Every search for pictures goes through here.
std::vector<FolderEntry> FindPictureFiles(const std::string& folder, const FileSystem& files);

}  // namespace kob
