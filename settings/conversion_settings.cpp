// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "settings/conversion_settings.h"

namespace kob {

// Holds the texts of the form's fixed lists and converts between a size's line in its list and its
// Resize number. Gamma, saturation and quality settings are plain positions, so inserting or
// reordering entries would change what a position means. Sizes go through the two functions, which
// are each other's inverse for 0 to 11.
const std::array<std::string_view, 23> kGammaList = {
    "1.80", "1.75", "1.70", "1.65", "1.60", "1.55", "1.50", "1.45", "1.40", "1.35", "1.30", "1.25",
    "1.20", "1.15", "1.10", "1.05", "1.00", "0.95", "0.90", "0.85", "0.80", "0.75", "0.70",
};

const std::array<std::string_view, 23> kSaturationList = {
    "5.00", "4.00", "3.00", "2.50", "2.00", "1.90", "1.80", "1.70", "1.60", "1.50", "1.40", "1.30",
    "1.20", "1.10", "1.00", "0.90", "0.80", "0.70", "0.60", "0.50", "0.40", "0.30", "0.20",
};

const std::array<std::string_view, 12> kSizeList = {
    "2560x1920", "1920x1440", "1600x1200", "1280x960", "1024x768", "800x600",
    "640x480",   "480x360",   "400x300",   "320x240",  "240x180",  "160x120",
};

namespace {

// The first line of the first cameras' sizes, Resize 0; the lines above it count up from 7.
constexpr int kFirstSizesLine = 5;
// Together with kFirstSizesLine this must add up to the length of kSizeList: 5 + 7 = 12.
constexpr int kFirstSizesCount = 7;
constexpr int kSizeCount = static_cast<int>(kSizeList.size());

}  // namespace

int SizeLineOfResize(int resize) {
  if (resize < 0 || resize >= kSizeCount) return -1;
  if (resize < kFirstSizesCount) return kFirstSizesLine + resize;
  return kFirstSizesLine - 1 - (resize - kFirstSizesCount);
}

int ResizeOfSizeLine(int line) {
  if (line < 0 || line >= kSizeCount) return -1;
  if (line >= kFirstSizesLine) return line - kFirstSizesLine;
  return kFirstSizesCount + (kFirstSizesLine - 1 - line);
}

const std::array<std::string_view, 10> kQualityList = {
    "95", "90", "85", "80", "75", "70", "60", "50", "30", "10",
};

const std::array<std::string_view, 6> kPatternList = {
    "###", "YYMMDD##", "YYMMDD-###", "YYMMDD-HHMM", "YYMMDD-HHMMSS", "YY-MM-DD-###",
};

}  // namespace kob
