// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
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
  // Why the structure was ignored ("EXIF data ignored: ..."), for the caller to tell with the
  // picture's name; empty when it was read or there was none.
  std::string warning;
};

// Reads the EXIF structure tiff (JpegHeadSegments::exif). A damaged or hostile structure gives
// the defaults, with the reason in ExifInfo::warning; never a crash or a hang. Nothing is written
// to the standard error stream.
// Damaged means: larger than one APP1 segment holds (65527 bytes), not TIFF, or any directory,
// offset or size that the EXIF library reports as outside the structure (also inside a maker
// note). No EXIF (tiff empty) gives the defaults without a warning. Safe to call from several
// threads at once.
ExifInfo ReadExifInfo(std::span<const std::uint8_t> tiff);

// The EXIF structure to carry in a re-encoded picture of width x height pixels: tiff with the
// pixel dimensions set to that size, the Orientation set to 1 when uprighted (the pixels were
// turned as it said), and the embedded thumbnail removed (it shows the picture before its
// corrections). Empty when tiff is empty or damaged, or the result would not fit one segment.
// The dimensions and the orientation are changed only where tiff has them, never added; a
// dimension keeps its type (SHORT or LONG). The result keeps tiff's byte order and goes after
// "Exif\0\0" in an APP1 segment (at most 65527 bytes). Damage, as for ReadExifInfo, and a result
// too large leave the reason in warning, where given ("EXIF data not carried over: ..."; emptied
// otherwise).
std::vector<std::uint8_t> MakeKeptExif(std::span<const std::uint8_t> tiff, int width, int height,
                                       bool uprighted, std::string* warning = nullptr);

}  // namespace kob
