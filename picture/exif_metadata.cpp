// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/exif_metadata.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>

#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/tags.hpp>
#include <exiv2/types.hpp>
#include <exiv2/value.hpp>

namespace kob {

namespace {

// The largest TIFF structure one APP1 segment carries: 65535 (the largest segment length, which
// counts its own two bytes) - 2 - 6 ("Exif\0\0"). Bigger input cannot have come from a JPEG
// head and is refused before the library sees it; bigger output would not fit the segment.
constexpr std::size_t kMaxTiffBytes = 65535 - 2 - 6;

constexpr std::size_t kMaxReasonLength = 160;  // characters of a warning's reason

// What the library reported at error level while one call on this thread was decoding or
// encoding. Warnings are left out: the library warns about much that is harmless (an unknown
// maker note, a tag of an unexpected type), while its errors mean that a directory, an offset or
// a size lay outside the structure, so that what it read cannot be trusted.
// The library calls the handler from a destructor: it must not throw, so it copies into a fixed
// array instead of allocating.
struct LibraryErrors {
  char first[kMaxReasonLength + 1] = {};
};
thread_local LibraryErrors* tCallErrors = nullptr;

void RecordLibraryMessage(int level, const char* message) noexcept {
  if (level < Exiv2::LogMsg::error || tCallErrors == nullptr || tCallErrors->first[0] != '\0') {
    return;
  }
  const char* text = message != nullptr && *message != '\0' ? message : "error";
  std::snprintf(tCallErrors->first, sizeof tCallErrors->first, "%s", text);
}

// The library's log is process-wide: set once, before any thread uses the library, so that its
// messages come to RecordLibraryMessage and never straight to the standard error stream.
void RouteLibraryLogOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
    Exiv2::LogMsg::setHandler(RecordLibraryMessage);
  });
}

// Collects this thread's library errors for the life of the object.
class LibraryErrorScope {
 public:
  LibraryErrorScope() {
    RouteLibraryLogOnce();
    tCallErrors = &errors_;
  }
  ~LibraryErrorScope() { tCallErrors = nullptr; }
  LibraryErrorScope(const LibraryErrorScope&) = delete;
  LibraryErrorScope& operator=(const LibraryErrorScope&) = delete;

  std::string_view firstError() const { return errors_.first; }

 private:
  LibraryErrors errors_;
};

constexpr char kIgnored[] = "ignored";
constexpr char kNotCarried[] = "not carried over";

// One line for the caller to tell, whatever the reason holds: the library's messages end in a
// newline and may quote bytes of the file. Called from the catch blocks too: the text is made in
// a fixed array, and a warning that cannot be had is left empty rather than thrown.
void Warn(const char* what, std::string_view reason, std::string* warning) noexcept {
  if (warning == nullptr) return;
  char line[kMaxReasonLength + 1];
  std::size_t length = std::min(reason.size(), kMaxReasonLength);
  while (length > 0 && (reason[length - 1] == '\n' || reason[length - 1] == ' ')) --length;
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(reason[i]);
    line[i] = c < 0x20 || c == 0x7F ? ' ' : reason[i];
  }
  line[length] = '\0';
  char text[kMaxReasonLength + 64];
  std::snprintf(text, sizeof text, "EXIF data %s: %s", what, line);
  try {
    *warning = text;
  } catch (...) {
    warning->clear();
  }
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
  const LibraryErrorScope errors;
  decoded.order =
      Exiv2::ExifParser::decode(decoded.data, tiff.data(), static_cast<std::uint32_t>(tiff.size()));
  decoded.problem = std::string(errors.firstError());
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

std::vector<std::uint8_t> KeptExif(std::span<const std::uint8_t> tiff, int width, int height,
                                   bool uprighted, std::string* warning) {
  Decoded decoded;
  Decode(tiff, decoded);
  if (!decoded.problem.empty()) {
    Warn(kNotCarried, decoded.problem, warning);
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
  Exiv2::Blob blob;
  {
    const LibraryErrorScope errors;
    Exiv2::ExifParser::encode(blob, decoded.order, data);
    if (!errors.firstError().empty()) {
      Warn(kNotCarried, errors.firstError(), warning);
      return {};
    }
  }
  if (blob.size() > kMaxTiffBytes) {
    Warn(kNotCarried,
         "larger than one JPEG segment once written (" + std::to_string(blob.size()) + " bytes)",
         warning);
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
      ExifInfo ignored;
      Warn(kIgnored, decoded.problem, &ignored.warning);
      return ignored;
    }
    ExifInfo info;
    info.orientation = OrientationOf(decoded.data);
    info.dateTaken = DateTakenOf(decoded.data);
    return info;
  } catch (const std::exception& error) {
    ExifInfo ignored;
    Warn(kIgnored, error.what(), &ignored.warning);
    return ignored;
  } catch (...) {
    ExifInfo ignored;
    Warn(kIgnored, "unknown failure", &ignored.warning);
    return ignored;
  }
}

std::vector<std::uint8_t> MakeKeptExif(std::span<const std::uint8_t> tiff, int width, int height,
                                       bool uprighted, std::string* warning) {
  if (warning != nullptr) warning->clear();
  if (tiff.empty()) return {};
  try {
    return KeptExif(tiff, width, height, uprighted, warning);
  } catch (const std::exception& error) {
    Warn(kNotCarried, error.what(), warning);
  } catch (...) {
    Warn(kNotCarried, "unknown failure", warning);
  }
  return {};
}

}  // namespace kob
