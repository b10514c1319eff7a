// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/exif_metadata.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/tags.hpp>
#include <exiv2/types.hpp>
#include <exiv2/value.hpp>

#include "picture/exif_layout.h"
#include "picture/metadata_log.h"

namespace kob {

namespace {

// The largest TIFF structure one APP1 segment carries: 65535 (the largest segment length, which
// counts its own two bytes) - 2 - 6 ("Exif\0\0"). Bigger input cannot have come from a JPEG
// head and is refused before the library sees it; bigger output would not fit the segment.
constexpr std::size_t kMaxTiffBytes = 65535 - 2 - 6;

constexpr char kSubject[] = "EXIF data";
constexpr char kIgnored[] = "ignored";
constexpr char kNotCarried[] = "not carried over";

void Warn(const char* what, std::string_view reason) noexcept {
  WarnAboutMetadata(kSubject, what, reason);
}

// The library's reading of tiff, or the reason it cannot be trusted. May throw.
struct Decoded {
  Exiv2::ExifData data;
  Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
  std::string problem;  // empty: decoded without error
};

void Decode(std::span<const std::uint8_t> tiff, Decoded& decoded) {
  if (tiff.size() > kMaxTiffBytes) {
    decoded.problem = "larger than one JPEG segment (" + std::to_string(tiff.size()) + " bytes)";
    return;
  }
  decoded.problem = ExifLayoutDamage(tiff);
  if (!decoded.problem.empty()) return;
  const MetadataLibraryLog errors;
  decoded.order =
      Exiv2::ExifParser::decode(decoded.data, tiff.data(), static_cast<std::uint32_t>(tiff.size()));
  decoded.problem = std::string(errors.first());
}

// Why the structure the library wrote cannot be carried: a directory or value it placed outside
// itself, or anything the library reports, warnings included, when reading it again.
std::string WrittenDamage(const Exiv2::Blob& blob) {
  const std::span<const std::uint8_t> written(blob.data(), blob.size());
  std::string outside = WalkExifLayout(written).outside;
  if (!outside.empty()) return "once written, " + outside + " lies outside it";
  const MetadataLibraryLog log(true);
  Exiv2::ExifData again;
  Exiv2::ExifParser::decode(again, blob.data(), static_cast<std::uint32_t>(blob.size()));
  if (!log.first().empty()) return "once written: " + std::string(log.first());
  return {};
}

Exiv2::ExifData::iterator Find(Exiv2::ExifData& data, const char* key) {
  return data.findKey(Exiv2::ExifKey(key));
}

int OrientationOf(Exiv2::ExifData& data) {
  const auto datum = Find(data, "Exif.Image.Orientation");
  if (datum == data.end() || datum->typeId() != Exiv2::unsignedShort || datum->count() < 1) {
    return 1;
  }
  const long value = datum->toLong(0);
  return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The number of the count digits at text[at], or -1 when one of them is no digit.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "YYYY:MM:DD HH:MM:SS", blanks after it allowed (the library stops the text at its NUL).
std::optional<ExifDateTime> ParseExifDateTime(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  constexpr std::string_view kPattern = "dddd:dd:dd dd:dd:dd";
  if (text.size() != kPattern.size()) return std::nullopt;
  for (std::size_t i = 0; i < kPattern.size(); ++i) {
    if (kPattern[i] != 'd' && text[i] != kPattern[i]) return std::nullopt;
  }
  ExifDateTime date;
  date.year = Digits(text, 0, 4);
  date.month = Digits(text, 5, 2);
  date.day = Digits(text, 8, 2);
  date.hour = Digits(text, 11, 2);
  date.minute = Digits(text, 14, 2);
  date.second = Digits(text, 17, 2);
  if (date.year < 1900 || date.year > 2099 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month) || date.hour < 0 || date.hour > 23 ||
      date.minute < 0 || date.minute > 59 || date.second < 0 || date.second > 59) {
    return std::nullopt;
  }
  return date;
}

std::optional<ExifDateTime> DateTakenOf(Exiv2::ExifData& data) {
  for (const char* key :
       {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
    const auto datum = Find(data, key);
    if (datum == data.end() || datum->typeId() != Exiv2::asciiString) continue;
    if (const auto date = ParseExifDateTime(datum->toString())) return date;
  }
  return std::nullopt;
}

// Sets a pixel dimension that the structure already has. An absent one stays absent: the
// structure keeps the shape the camera gave it, and a reader takes the size from the JPEG frame
// anyway. A SHORT stays a SHORT while the size fits it; anything else becomes a LONG, the other
// type the tag may have.
void SetPixelDimension(Exiv2::ExifData& data, const char* key, int pixels) {
  const auto datum = Find(data, key);
  if (datum == data.end() || pixels <= 0) return;
  if (datum->typeId() == Exiv2::unsignedShort && pixels <= 0xFFFF) {
    *datum = static_cast<std::uint16_t>(pixels);
  } else {
    *datum = static_cast<std::uint32_t>(pixels);
  }
}

// The thumbnail and the whole of IFD1 that describes it: the library's erase takes the
// thumbnail's entries, and whatever else IFD1 holds goes with them.
void RemoveThumbnail(Exiv2::ExifData& data) {
  Exiv2::ExifThumb(data).erase();
  for (auto datum = data.begin(); datum != data.end();) {
    datum = datum->groupName() == "Thumbnail" ? data.erase(datum) : std::next(datum);
  }
}

// The GPS directory and its pointer: where the picture was taken.
void RemoveLocation(Exiv2::ExifData& data) {
  for (auto datum = data.begin(); datum != data.end();) {
    const bool location = datum->groupName() == "GPSInfo" || datum->key() == "Exif.Image.GPSTag";
    datum = location ? data.erase(datum) : std::next(datum);
  }
}

// IFD0's ImageWidth and ImageLength describe an uncompressed picture and have no place in a
// JPEG's EXIF; a source that has them would carry its old size.
void RemoveStripSize(Exiv2::ExifData& data) {
  for (const char* key : {"Exif.Image.ImageWidth", "Exif.Image.ImageLength"}) {
    if (const auto datum = Find(data, key); datum != data.end()) data.erase(datum);
  }
}

std::vector<std::uint8_t> KeptExif(std::span<const std::uint8_t> tiff, int width, int height,
                                   bool uprighted, bool keepLocation) {
  Decoded decoded;
  Decode(tiff, decoded);
  if (!decoded.problem.empty()) {
    Warn(kNotCarried, decoded.problem);
    return {};
  }
  Exiv2::ExifData& data = decoded.data;
  SetPixelDimension(data, "Exif.Photo.PixelXDimension", width);
  SetPixelDimension(data, "Exif.Photo.PixelYDimension", height);
  if (const auto orientation = Find(data, "Exif.Image.Orientation");
      uprighted && orientation != data.end()) {
    *orientation = std::uint16_t{1};
  }
  RemoveThumbnail(data);
  RemoveStripSize(data);
  if (!keepLocation) RemoveLocation(data);
  Exiv2::Blob blob;
  {
    const MetadataLibraryLog errors;
    Exiv2::ExifParser::encode(blob, decoded.order, data);
    if (!errors.first().empty()) {
      Warn(kNotCarried, errors.first());
      return {};
    }
  }
  if (const std::string damage = WrittenDamage(blob); !damage.empty()) {
    Warn(kNotCarried, damage);
    return {};
  }
  if (blob.size() > kMaxTiffBytes) {
    Warn(kNotCarried,
         "larger than one JPEG segment once written (" + std::to_string(blob.size()) + " bytes)");
    return {};
  }
  return {blob.begin(), blob.end()};
}

}  // namespace

// The library throws its own errors, standard ones and bad_alloc from anywhere inside; none of
// them may leave this unit.
ExifInfo ReadExifInfo(std::span<const std::uint8_t> tiff) {
  if (tiff.empty()) return {};
  try {
    Decoded decoded;
    Decode(tiff, decoded);
    if (!decoded.problem.empty()) {
      Warn(kIgnored, decoded.problem);
      return {};
    }
    ExifInfo info;
    info.orientation = OrientationOf(decoded.data);
    info.dateTaken = DateTakenOf(decoded.data);
    return info;
  } catch (const std::exception& error) {
    Warn(kIgnored, error.what());
  } catch (...) {
    Warn(kIgnored, "unknown failure");
  }
  return {};
}

std::vector<std::uint8_t> MakeKeptExif(std::span<const std::uint8_t> tiff, int width, int height,
                                       bool uprighted, bool keepLocation) {
  if (tiff.empty()) return {};
  try {
    return KeptExif(tiff, width, height, uprighted, keepLocation);
  } catch (const std::exception& error) {
    Warn(kNotCarried, error.what());
  } catch (...) {
    Warn(kNotCarried, "unknown failure");
  }
  return {};
}

}  // namespace kob
