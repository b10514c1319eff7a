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
// levels, since the first one runs at every start. A picture is what the scan of the picture list
// finds (FindPictureFiles); name order is the picture list's; hidden folders are left out, as a
// shell's * leaves them.

// The names of the subfolders of folder that hold pictures, in name order.
std::vector<std::string> SubfoldersWithPictures(const std::string& folder,
                                                const FileSystem& files);

// The DCF folders of a card whose root or DCIM folder is folder, as full paths in name order:
// those of folder itself when it is named DCIM (in any case), else those of its DCIM subfolders.
// A DCF folder is named with three digits and then five letters, digits or underscores
// ("100CANON", "101_PANA"); any other folder (MISC, .thumbs) is not the camera's. Empty for a
// folder that is neither a card's root nor its DCIM folder.
std::vector<std::string> DcfFoldersOf(const std::string& folder, const FileSystem& files);

// The first <mediaFolder>/<card>/DCIM whose DCF folders hold pictures, the cards in name order;
// nullopt when no card holds any.
std::optional<std::string> FirstCardPictureFolder(const std::string& mediaFolder,
                                                  const FileSystem& files);

// Where the pictures are when folder holds none itself: its subfolders that hold some and those
// of its DCIM subfolder, as paths relative to folder ("PRIVATE", "DCIM/100CANON"), in name order.
std::vector<std::string> PictureFoldersBelow(const std::string& folder, const FileSystem& files);

}  // namespace kob
