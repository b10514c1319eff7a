// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kob {

// The user's options. The list-valued fields are positions in the fixed lists below; -1 is "no
// selection". Until LoadSettings has run, every field is in this initial state.
struct ConversionSettings {
  std::string inputFolder;
  // The input folder is one the user chose (the profile's), not the default that LoadSettings
  // took for a profile without one: only a chosen folder is reported as missing.
  bool inputFolderChosen = true;
  std::string outputFolder;
  std::string prefix;
  int doGamma = 0;  // flags: non-zero is on
  int doSaido = 0;
  int doResize = 0;
  int doQuality = 0;
  std::int32_t maxPixel = 0;  // the largest picture area in pixels
  // Read from the profile, never written to it: the user's own lines stay as they are.
  int autoRotate = 1;  // non-zero: a picture is turned upright as its EXIF Orientation says
  int keepExif = 0;    // non-zero: a re-encoded file carries the source's EXIF, XMP and ICC
  int dateSource = 0;  // 0: a picture's date is its file's creation time; 1: its EXIF date taken
  int gammaR = -1;
  int gammaG = -1;
  int gammaB = -1;
  int saido = -1;
  int resize = -1;
  int quality = -1;
  std::array<int, 2> picturePos{0, 0};  // carried through the profile only
};

// The main window's outer rectangle, frame included, in screen coordinates.
struct FramePlacement {
  int x = 10;
  int y = 10;
  int width = 567;
  int height = 440;
};

inline constexpr std::int32_t kDefaultMaxPixel = 786432;  // 1024 x 768 pixels

// The fixed lists, index 0 first, in the order the form fills them.
extern const std::array<std::string_view, 23> kGammaList;
extern const std::array<std::string_view, 23> kSaturationList;
extern const std::array<std::string_view, 7> kSizeList;
extern const std::array<std::string_view, 10> kQualityList;
extern const std::array<std::string_view, 6> kPatternList;

inline constexpr int kDefaultGammaIndex = 16;       // "1.00"
inline constexpr int kDefaultSaturationIndex = 14;  // "1.00"
inline constexpr int kDefaultSizeIndex = 1;         // "640x480"
inline constexpr int kDefaultQualityIndex = 4;      // "75"
inline constexpr std::string_view kDefaultPrefix = "YY-MM-DD-###";

}  // namespace kob
