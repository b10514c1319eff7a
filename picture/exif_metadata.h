// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kob {

// A date and time as EXIF records it ("2024:05:01 13:05:09"), local time of the camera.
struct ExifDateTime {
  int year = 0;  // the full year, 1900 .. 2099
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const ExifDateTime&) const = default;
};

// What the conversion needs of a picture's EXIF.
struct ExifInfo {
  // The Orientation tag, 1 .. 8; 1 when the tag is missing, is no SHORT or holds another value.
  int orientation = 1;
  // DateTimeOriginal, else DateTimeDigitized, else DateTime: the first one that holds a valid
  // date and time (a real calendar day, hours 0 .. 23 ...). nullopt when none does.
  std::optional<ExifDateTime> dateTaken;
};

// Reads the EXIF structure tiff (JpegHeadSegments::exif). A damaged or hostile structure gives
// the defaults, with one warning line on the standard error stream; never a crash or a hang.
// Damaged means: larger than one APP1 segment holds (65527 bytes), entries that claim more value
// bytes than a few times the structure's size (ExifLayoutDamage), not TIFF, or any directory,
// offset or size that the EXIF library reports as outside the structure (also inside a maker
// note). No EXIF (tiff empty) gives the defaults without a warning. Safe to call from several
// threads at once.
ExifInfo ReadExifInfo(std::span<const std::uint8_t> tiff);

// The EXIF structure to carry in a re-encoded picture of width x height pixels: tiff with the
// pixel dimensions set to that size, the Orientation set to 1 when uprighted (the pixels were
// turned as it said), the embedded thumbnail removed (it shows the picture before its
// corrections), IFD0's ImageWidth and ImageLength removed, and without keepLocation the GPS
// directory removed. What the library writes is read again before it is returned: a structure
// with anything outside itself, or one the library warns about, is not carried. Empty when tiff is empty or damaged, or the result would not fit one segment.
// The dimensions and the orientation are changed only where tiff has them, never added; a
// dimension keeps its type (SHORT or LONG). The result keeps tiff's byte order and goes after
// "Exif\0\0" in an APP1 segment (at most 65527 bytes). Damage, as for ReadExifInfo, and a result
// too large give one warning line.
std::vector<std::uint8_t> MakeKeptExif(std::span<const std::uint8_t> tiff, int width, int height,
                                       bool uprighted, bool keepLocation);

}  // namespace kob
