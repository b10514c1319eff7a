// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string_view>

#include "settings/conversion_settings.h"

namespace kob {

enum class ProfileKeyType {
  kText,       // a folder or the naming pattern
  kBool,       // 1 or 0; any other number is read as on when it is not 0
  kInteger,    // a number
  kListIndex,  // a position in one of the form's lists, counted from 0
  kNumbers,    // whitespace-separated numbers
};

// One key of the profile. defaultValue is the default of the number keys;
// defaultText is the default as the manual pages and the README write it.
struct ProfileKey {
  std::string_view section;
  std::string_view name;
  ProfileKeyType type;
  int defaultValue;
  std::string_view defaultText;
  std::string_view meaning;
};

// Every key the window and kob-batch read, in the order of the manual page: the
// store reads and writes them by these names and defaults, the profile fuzzer
// writes every one, and a test holds the manual pages and the README to it.
inline constexpr ProfileKey kProfileKeys[] = {
    {"Folder", "Input", ProfileKeyType::kText, 0, "first card under", "the folder of the pictures"},
    {"Folder", "Output", ProfileKeyType::kText, 0, "the home folder",
     "the folder the new files go to"},
    {"Folder", "Prefix", ProfileKeyType::kText, 0, kDefaultPrefix,
     "the naming pattern or a typed prefix"},
    {"Options", "DoGamma", ProfileKeyType::kBool, 0, "0", "the gamma correction is on"},
    {"Options", "DoSaido", ProfileKeyType::kBool, 0, "0", "the saturation change is on"},
    {"Options", "DoResize", ProfileKeyType::kBool, 0, "0", "the reduction is on"},
    {"Options", "DoQuality", ProfileKeyType::kBool, 0, "0",
     "the quality of Quality is used (else 75)"},
    {"Options", "MaxPixel", ProfileKeyType::kInteger, kDefaultMaxPixel, "100000000",
     "the largest picture decoded, in pixels"},
    {"Options", "Gamma_R", ProfileKeyType::kListIndex, kDefaultGammaIndex, "16",
     "the gamma of red"},
    {"Options", "Gamma_G", ProfileKeyType::kListIndex, kDefaultGammaIndex, "16",
     "the gamma of green"},
    {"Options", "Gamma_B", ProfileKeyType::kListIndex, kDefaultGammaIndex, "16",
     "the gamma of blue"},
    {"Options", "Saido", ProfileKeyType::kListIndex, kDefaultSaturationIndex, "14",
     "the saturation"},
    {"Options", "Resize", ProfileKeyType::kListIndex, kDefaultSizeIndex, "1", "the size"},
    {"Options", "Quality", ProfileKeyType::kListIndex, kDefaultQualityIndex, "4",
     "the JPEG quality"},
    {"Options", "AutoRotate", ProfileKeyType::kBool, kDefaultAutoRotate, "1",
     "a picture is turned upright as its EXIF Orientation says"},
    {"Options", "KeepExif", ProfileKeyType::kBool, kDefaultKeepExif, "1",
     "a re-encoded file carries the source's EXIF, XMP and ICC profile"},
    {"Options", "KeepLocation", ProfileKeyType::kBool, kDefaultKeepLocation, "0",
     "with them the GPS data and the XMP's place names"},
    {"Options", "DateSource", ProfileKeyType::kInteger, kDefaultDateSource, "1",
     "1: a picture's date is its EXIF date taken; 0: its file's creation time"},
    {"Position", "MainFrame", ProfileKeyType::kNumbers, 0, "10 10 567 440",
     "the window's x y width height"},
    {"Position", "Picture", ProfileKeyType::kNumbers, 0, "0 0",
     "kept for the Windows program's profile"},
};

// The key of that name, found while compiling: a name not in the table does not
// build.
consteval const ProfileKey& FindProfileKey(std::string_view name) {
  for (const ProfileKey& key : kProfileKeys) {
    if (key.name == name) return key;
  }
  throw "no such profile key";
}

}  // namespace kob
