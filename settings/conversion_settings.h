// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kob {

inline constexpr bool kDefaultAutoRotate = true;
inline constexpr bool kDefaultKeepExif = true;
inline constexpr bool kDefaultKeepLocation = false;
inline constexpr int kDefaultDateSource = 1;

// The user's options. The list-valued fields are positions in the fixed lists below; -1 is "no
// selection". Until LoadSettings has run, every field is in this initial state.
struct ConversionSettings {
  std::string inputFolder;
  // The input folder is one the user chose (the profile's), not the default that LoadSettings
  // took for a profile without one: only a chosen folder is reported as missing.
  bool inputFolderChosen = true;
  std::string outputFolder;
  std::string prefix;
  bool doGamma = false;
  bool doSaido = false;
  bool doResize = false;
  bool doQuality = false;
  std::int32_t maxPixel = 0;  // the largest picture area in pixels
  // Set in the "More settings" dialog; a save writes one only where it differs from what the
  // profile gives, so that a profile without the key keeps following the default.
  bool autoRotate = kDefaultAutoRotate;  // turned upright as the EXIF Orientation says
  bool keepExif = kDefaultKeepExif;      // a re-encoded file carries EXIF, XMP and ICC
  bool keepLocation = kDefaultKeepLocation;  // with them where the picture was taken
  int dateSource = kDefaultDateSource;  // 0: the file's creation time; 1: the EXIF date taken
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

// Every camera of today, 100-megapixel bodies too. The buffers are address space that a picture
// touches only as far as it needs, so a large default costs nothing until a picture needs it.
inline constexpr std::int32_t kDefaultMaxPixel = 100000000;  // pixels
// What a machine that cannot give the default's address space still gets: the pictures of the
// first cameras.
inline constexpr std::int32_t kFallbackMaxPixel = 786432;  // 1024 x 768 pixels

// The fixed lists, index 0 first, in the order the form fills them.
extern const std::array<std::string_view, 23> kGammaList;
extern const std::array<std::string_view, 23> kSaturationList;
// The sizes in the form's order, largest first: today's sizes above those of the first cameras.
extern const std::array<std::string_view, 12> kSizeList;
extern const std::array<std::string_view, 10> kQualityList;
extern const std::array<std::string_view, 6> kPatternList;

inline constexpr int kDefaultGammaIndex = 16;       // "1.00"
inline constexpr int kDefaultSaturationIndex = 14;  // "1.00"
inline constexpr int kDefaultSizeIndex = 1;         // "640x480", as the profile's Resize stores it

// The profile's Resize value names a size by the order the sizes came in, not by its line: 0 to 6
// are "800x600" to "160x120" as they always were, 7 to 11 "1024x768" to "2560x1920", so that no
// stored profile changes its meaning. -1 (no selection) and values outside stay -1.
int SizeLineOfResize(int resize);
int ResizeOfSizeLine(int line);
inline constexpr int kDefaultQualityIndex = 4;      // "75"
inline constexpr std::string_view kDefaultPrefix = "YY-MM-DD-###";

}  // namespace kob
