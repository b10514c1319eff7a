// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

#include "settings/card_folder.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/picture_files.h"
#include "platform/text_compare.h"

namespace kob {

namespace {

// Finds the folders that hold a card's pictures by listing names through the FileSystem it is
// given; it keeps no state, so a call searches anew. SubfolderNames is the base: it gives bare,
// sorted names, which Join turns into paths for the next level down. DcfFoldersOf chooses folders
// by name alone and HoldsPictures by content; FirstCardPictureFolder needs both.
// PictureFoldersBelow goes by content alone, so below DCIM it also gives folders whose names are
// not DCF names.
constexpr const char* kDcimName = "DCIM";
constexpr std::size_t kDcfDigits = 3;
constexpr std::size_t kDcfNameLength = 8;

// A folder that already ends in "/" gets no second one, so "/" and "DCIM" give "/DCIM". An empty
// folder gives "/DCIM" too, a path at the root and not a relative one.
std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool HoldsPictures(const std::string& folder, const FileSystem& files) {
  return !FindPictureFiles(folder, files).empty();
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// In any case: a card's FAT names may be shown in small letters.
bool IsDcfNameCharacter(char c) {
  return IsAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The first three characters must be digits, while the other five may be digits too: "100CANON"
// and "1000ABCD" pass, "10ACANON" fails at its third character.
bool IsDcfFolderName(const std::string& name) {
  if (name.size() != kDcfNameLength) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!(i < kDcfDigits ? IsAsciiDigit(name[i]) : IsDcfNameCharacter(name[i]))) return false;
  }
  return true;
}

// The last name of a path, however many "/" end it.
std::string LastName(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  // For "/" alone nothing is left by now, so the result is empty and does not match DCIM.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

std::vector<std::string> DcfFoldersOf(const std::string& folder, const FileSystem& files) {
  std::vector<std::string> dcimFolders;
  if (EqualIgnoringCase(LastName(folder), kDcimName)) {
    dcimFolders.push_back(folder);
  } else {
    // A case-sensitive file system can hold both DCIM and dcim, so more than one may come back.
    for (const std::string& dcim : SubfolderNames(folder, kDcimName, files)) {
      dcimFolders.push_back(Join(folder, dcim));
    }
  }
  std::vector<std::string> found;
  for (const std::string& dcim : dcimFolders) {
    for (const std::string& name : SubfolderNames(dcim, "*", files)) {
      if (IsDcfFolderName(name)) found.push_back(Join(dcim, name));
    }
  }
  return found;
}

std::optional<std::string> FirstCardPictureFolder(const std::string& mediaFolder,
                                                  const FileSystem& files) {
  for (const std::string& card : SubfolderNames(mediaFolder, "*", files)) {
    const std::string cardFolder = Join(mediaFolder, card);
    for (const std::string& dcim : SubfolderNames(cardFolder, kDcimName, files)) {
      const std::string dcimFolder = Join(cardFolder, dcim);
      const std::vector<std::string> dcf = DcfFoldersOf(dcimFolder, files);
      const auto holds = [&files](const std::string& f) { return HoldsPictures(f, files); };
      // The search ends at the first DCF folder with a picture, so later cards are not looked
      // into. Pictures lying directly in DCIM, or in a folder such as MISC, do not make a card
      // count.
      if (std::any_of(dcf.begin(), dcf.end(), holds)) return dcimFolder;
    }
  }
  return std::nullopt;
}

std::vector<std::string> PictureFoldersBelow(const std::string& folder, const FileSystem& files) {
  std::vector<std::string> found;
  for (const std::string& name : SubfolderNames(folder, "*", files)) {
    const std::string subfolder = Join(folder, name);
    // DCIM itself is given when pictures lie directly in it, ahead of its subfolders: "DCIM", then
    // "DCIM/100CANON".
    if (HoldsPictures(subfolder, files)) found.push_back(name);
    if (!EqualIgnoringCase(name, kDcimName)) continue;
    for (const std::string& inner : SubfoldersWithPictures(subfolder, files)) {
      found.push_back(name + "/" + inner);
    }
  }
  return found;
}

}  // namespace kob
