// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kob::test {

// EXIF structures (TIFF bytes, as they follow "Exif\0\0" in an APP1 segment) made byte by byte, so
// that the tests can make damaged and hostile ones as easily as good ones, and read back without
// the library under test what a function wrote.

enum class TiffOrder { Intel, Motorola };  // "II": least significant byte first; "MM": most

// How GoogleTest shows a parameter of this type.
inline void PrintTo(TiffOrder order, std::ostream* out) {
  *out << (order == TiffOrder::Intel ? "II" : "MM");
}

namespace tiff_tag {
constexpr std::uint16_t kMake = 0x010F;
constexpr std::uint16_t kModel = 0x0110;
constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kDateTime = 0x0132;
constexpr std::uint16_t kJpegInterchangeFormat = 0x0201;  // IFD1: the thumbnail's offset
constexpr std::uint16_t kJpegInterchangeFormatLength = 0x0202;
constexpr std::uint16_t kImageWidth = 0x0100;
constexpr std::uint16_t kImageLength = 0x0101;
constexpr std::uint16_t kExifIfdPointer = 0x8769;
constexpr std::uint16_t kGpsIfdPointer = 0x8825;
constexpr std::uint16_t kGpsVersionId = 0x0000;
constexpr std::uint16_t kGpsLatitudeRef = 0x0001;
constexpr std::uint16_t kGpsLatitude = 0x0002;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kMakerNote = 0x927C;
constexpr std::uint16_t kPixelXDimension = 0xA002;
constexpr std::uint16_t kPixelYDimension = 0xA003;
}  // namespace tiff_tag

namespace tiff_type {
constexpr std::uint16_t kByte = 1;
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;
constexpr std::uint16_t kUndefined = 7;
}  // namespace tiff_type

// Bytes written in one byte order, with places that can be filled in later.
class TiffWriter {
 public:
  explicit TiffWriter(TiffOrder order) : order_(order) {}

  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  void Short(std::uint16_t value);
  void Long(std::uint32_t value);
  void Append(const std::vector<std::uint8_t>& bytes);
  void PutShort(std::size_t at, std::uint16_t value);
  void PutLong(std::size_t at, std::uint32_t value);
  // The eight bytes of the header: byte order, 42, the offset of IFD0.
  void Header(std::uint32_t ifd0Offset);

  std::size_t size() const { return bytes_.size(); }
  TiffOrder order() const { return order_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  TiffOrder order_;
  std::vector<std::uint8_t> bytes_;
};

// One IFD entry; value holds its count x type-size bytes in the block's byte order.
struct TiffField {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::vector<std::uint8_t> value;
};

TiffField ShortField(TiffOrder order, std::uint16_t tag, std::uint16_t value);
TiffField LongField(TiffOrder order, std::uint16_t tag, std::uint32_t value);
TiffField AsciiField(std::uint16_t tag, const std::string& text);  // the count includes a NUL
TiffField UndefinedField(std::uint16_t tag, const std::vector<std::uint8_t>& bytes);
// A GPS position as a camera writes it: GPSVersionID, GPSLatitudeRef "N", GPSLatitude 35/1 41/1 0/1.
std::vector<TiffField> GpsFields(TiffOrder order);

// A well-formed EXIF structure: IFD0, an Exif IFD when exif is not empty (IFD0 gets its pointer),
// a GPS IFD likewise, IFD1 when ifd1 or thumbnail is not empty (IFD1 gets the thumbnail's offset
// and length fields).
struct ExifBlockContent {
  TiffOrder order = TiffOrder::Intel;
  std::vector<TiffField> ifd0;
  std::vector<TiffField> exif;
  std::vector<TiffField> gps;
  std::vector<TiffField> ifd1;
  std::vector<std::uint8_t> thumbnail;
};
std::vector<std::uint8_t> MakeExifBlock(const ExifBlockContent& content);

// Hostile structures a reader must bound.
// IFD0 with Orientation 6 and entries UNDEFINED entries that all point at one value of valueBytes
// bytes: a block of about entries x 12 + valueBytes bytes that claims entries x valueBytes.
std::vector<std::uint8_t> SharedValueExifBlock(TiffOrder order, int entries,
                                               std::uint32_t valueBytes);
// IFD0 with Orientation 6 and an Exif IFD pointer to an Exif IFD that holds only an Exif IFD
// pointer to the next one, depth times.
std::vector<std::uint8_t> ExifPointerChainBlock(TiffOrder order, int depth);

// A few bytes that look like a small JPEG thumbnail (SOI ... EOI); only their place matters.
std::vector<std::uint8_t> FakeThumbnail(std::size_t size);

// An EXIF structure read back by a plain walk of IFD0, its Exif IFD and IFD1; nullopt when the
// header or one of those directories lies outside the bytes.
struct ParsedTiff {
  TiffOrder order = TiffOrder::Intel;
  std::map<std::uint16_t, TiffField> ifd0;
  std::map<std::uint16_t, TiffField> exif;
  std::map<std::uint16_t, TiffField> gps;
  std::map<std::uint16_t, TiffField> ifd1;
  bool hasIfd1 = false;
};
std::optional<ParsedTiff> ParseTiffForTest(const std::vector<std::uint8_t>& bytes);

// The first value of a SHORT or LONG field; the text of an ASCII field up to its NUL.
std::uint32_t FieldNumber(const TiffField& field, TiffOrder order);
std::string FieldText(const TiffField& field);

}  // namespace kob::test
