// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kob {

class FileSystem;

// The folders of a camera's card as the DCF layout keeps them: <card>/DCIM/100CANON, 101CANON, ...
// These searches list folders only: they read no picture and look no deeper than the layout's two
// levels, since the first one runs at every start. A picture is a file named *.jpg in any case, as
// the scan of the picture list finds it; name order is the picture list's; hidden folders are left
// out, as a shell's * leaves them.

// The names of the subfolders of folder that hold pictures, in name order.
std::vector<std::string> SubfoldersWithPictures(const std::string& folder,
                                                const FileSystem& files);

// The first <mediaFolder>/<card>/DCIM/<folder> that holds pictures, the cards in name order and
// then the folders of each; nullopt when no card holds any.
std::optional<std::string> FirstCardPictureFolder(const std::string& mediaFolder,
                                                  const FileSystem& files);

// Where the pictures are when folder holds none itself: its subfolders that hold some and those
// of its DCIM subfolder, as paths relative to folder ("PRIVATE", "DCIM/100CANON"), in name order.
std::vector<std::string> PictureFoldersBelow(const std::string& folder, const FileSystem& files);

}  // namespace kob
