// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/exif_fixtures.h"

#include <algorithm>

namespace kob::test {

namespace {

// Builds small TIFF/EXIF blocks byte by byte and reads such blocks back. The field helpers make
// TiffFields whose bytes are already in the block's order, and MakeExifBlock passes them to
// WriteIfd, which appends one directory to the shared TiffWriter and reports where its values and
// next link landed. Offsets count from the block's first byte, so the writer's size is the offset
// of whatever comes next; one not yet known goes in as zero and is patched later. ParseTiffForTest
// goes the other way through ParseIfd and ReadNumber, which share no byte-order code with the
// writer.
constexpr std::size_t kIfdEntryBytes = 12;

std::vector<std::uint8_t> ShortBytes(TiffOrder order, std::uint16_t value) {
  TiffWriter writer(order);
  writer.Short(value);
  return writer.bytes();
}

std::vector<std::uint8_t> LongBytes(TiffOrder order, std::uint32_t value) {
  TiffWriter writer(order);
  writer.Long(value);
  return writer.bytes();
}

// Where the writer put the parts of one IFD that are filled in later.
struct WrittenIfd {
  // Holds zero, meaning no further IFD, until a caller patches in the offset of the next one.
  std::size_t nextLinkAt = 0;
  std::map<std::uint16_t, std::size_t> valueAt;  // tag -> offset of its value bytes
};

// Writes an IFD at the end of writer, its entries sorted by tag, the values that do not fit in
// an entry right after it, each at an even offset.
WrittenIfd WriteIfd(TiffWriter& writer, std::vector<TiffField> fields) {
  // TIFF wants ascending tags. The vector is a copy, so the caller's order stays as it was, and
  // both loops below index the same sorted entries.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const TiffField& a, const TiffField& b) { return a.tag < b.tag; });
  WrittenIfd written;
  const std::size_t start = writer.size();
  writer.Short(static_cast<std::uint16_t>(fields.size()));
  for (const TiffField& field : fields) {
    writer.Short(field.tag);
    writer.Short(field.type);
    writer.Long(field.count);
    const std::size_t valueField = writer.size();
    // Values shorter than four bytes sit at the front of the field with zeros after them, in
    // either byte order: a SHORT 6 is 06 00 00 00 for Intel and 00 06 00 00 for Motorola.
    std::vector<std::uint8_t> inline_value(4, 0);
    if (field.value.size() <= 4)
      std::copy(field.value.begin(), field.value.end(), inline_value.begin());
    writer.Append(inline_value);
    written.valueAt[field.tag] = valueField;
  }
  written.nextLinkAt = writer.size();
  writer.Long(0);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].value.size() <= 4) continue;
    if (writer.size() % 2 != 0) writer.Byte(0);
    // Skips the two-byte count, the earlier entries, and this entry's tag, type and count (8
    // bytes). With start 8 and i 1 that is 8 + 2 + 12 + 8 = 30.
    const std::size_t entryValue = start + 2 + i * kIfdEntryBytes + 8;
    writer.PutLong(entryValue, static_cast<std::uint32_t>(writer.size()));
    // The value has moved out of the entry, so the offset noted in the first loop gives way to its
    // real place.
    written.valueAt[fields[i].tag] = writer.size();
    writer.Append(fields[i].value);
  }
  // Leaves the writer at an even size, so an IFD or thumbnail appended next starts at an even
  // offset.
  if (writer.size() % 2 != 0) writer.Byte(0);
  return written;
}

// Bytes per value of a TIFF type. Types not listed count as one byte, which covers BYTE, ASCII and
// UNDEFINED and also unknown types.
std::uint32_t TypeSize(std::uint16_t type) {
  switch (type) {
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
      return 4;
    case 5:
    case 10:
    case 12:
      return 8;
    default:
      return 1;
  }
}

// Gathers size bytes, at most 4, from the most significant down; for Intel that means from the
// last byte back, so 2A 00 gives 42. The caller must have checked that they lie inside bytes.
std::uint32_t ReadNumber(const std::vector<std::uint8_t>& bytes, std::size_t at, int size,
                         TiffOrder order) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    const std::uint8_t byte = bytes[at + (order == TiffOrder::Intel ? size - 1 - i : i)];
    value = value << 8 | byte;
  }
  return value;
}

// Reads the IFD at offset into fields; false when it or one of its values is outside the bytes.
bool ParseIfd(const std::vector<std::uint8_t>& bytes, TiffOrder order, std::uint32_t offset,
              std::map<std::uint16_t, TiffField>& fields, std::uint32_t& nextOffset) {
  // The size_t operand widens the sum, so that an offset near the 32-bit limit does not wrap to a
  // small number where size_t has 64 bits.
  if (offset + std::size_t{2} > bytes.size()) return false;
  const std::uint32_t count = ReadNumber(bytes, offset, 2, order);
  const std::size_t end = offset + 2 + count * kIfdEntryBytes;
  // The four bytes after the entries are the next link, read at the end. One entry at offset 8
  // ends at 22, so the block needs 26 bytes.
  if (end + 4 > bytes.size()) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = offset + 2 + i * kIfdEntryBytes;
    TiffField field;
    field.tag = static_cast<std::uint16_t>(ReadNumber(bytes, entry, 2, order));
    field.type = static_cast<std::uint16_t>(ReadNumber(bytes, entry + 2, 2, order));
    field.count = ReadNumber(bytes, entry + 4, 4, order);
    // 64 bits hold even the largest count times 8, so the range check below sees the true size of
    // an absurd claim.
    const std::uint64_t size = std::uint64_t{field.count} * TypeSize(field.type);
    const std::uint64_t at = size <= 4 ? entry + 8 : ReadNumber(bytes, entry + 8, 4, order);
    if (at + size > bytes.size()) return false;
    field.value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    // A repeated tag replaces the earlier entry. After a failure, fields keeps the entries read so
    // far and nextOffset is untouched.
    fields[field.tag] = field;
  }
  nextOffset = ReadNumber(bytes, end, 4, order);
  return true;
}

}  // namespace

void TiffWriter::Short(std::uint16_t value) {
  bytes_.resize(bytes_.size() + 2);
  PutShort(bytes_.size() - 2, value);
}

void TiffWriter::Long(std::uint32_t value) {
  bytes_.resize(bytes_.size() + 4);
  PutLong(bytes_.size() - 4, value);
}

void TiffWriter::Append(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

// Overwrites bytes already there, least significant first for Intel: 0x0112 becomes 12 01, or 01
// 12 for Motorola. It never grows the buffer; at() throws when the place is outside it.
void TiffWriter::PutShort(std::size_t at, std::uint16_t value) {
  const bool intel = order_ == TiffOrder::Intel;
  bytes_.at(at + (intel ? 0 : 1)) = static_cast<std::uint8_t>(value & 0xFF);
  bytes_.at(at + (intel ? 1 : 0)) = static_cast<std::uint8_t>(value >> 8);
}

// Places the two halves in the block's order and leaves the order within each half to PutShort.
void TiffWriter::PutLong(std::size_t at, std::uint32_t value) {
  const bool intel = order_ == TiffOrder::Intel;
  PutShort(at + (intel ? 0 : 2), static_cast<std::uint16_t>(value & 0xFFFF));
  PutShort(at + (intel ? 2 : 0), static_cast<std::uint16_t>(value >> 16));
}

void TiffWriter::Header(std::uint32_t ifd0Offset) {
  const std::uint8_t mark = order_ == TiffOrder::Intel ? 'I' : 'M';
  Byte(mark);
  Byte(mark);
  Short(42);
  Long(ifd0Offset);
}

TiffField ShortField(TiffOrder order, std::uint16_t tag, std::uint16_t value) {
  return {tag, tiff_type::kShort, 1, ShortBytes(order, value)};
}

TiffField LongField(TiffOrder order, std::uint16_t tag, std::uint32_t value) {
  return {tag, tiff_type::kLong, 1, LongBytes(order, value)};
}

TiffField AsciiField(std::uint16_t tag, const std::string& text) {
  std::vector<std::uint8_t> value(text.begin(), text.end());
  value.push_back(0);
  return {tag, tiff_type::kAscii, static_cast<std::uint32_t>(value.size()), value};
}

TiffField UndefinedField(std::uint16_t tag, const std::vector<std::uint8_t>& bytes) {
  return {tag, tiff_type::kUndefined, static_cast<std::uint32_t>(bytes.size()), bytes};
}

std::vector<std::uint8_t> MakeExifBlock(const ExifBlockContent& content) {
  const TiffOrder order = content.order;
  TiffWriter writer(order);
  writer.Header(8);
  std::vector<TiffField> ifd0 = content.ifd0;
  // The zero is a placeholder that reserves the entry, as the Exif IFD's place is known only once
  // IFD0 and its values are written. A LONG fits in its entry, so valueAt names the very bytes to
  // patch.
  if (!content.exif.empty()) ifd0.push_back(LongField(order, tiff_tag::kExifIfdPointer, 0));
  if (!content.gps.empty()) ifd0.push_back(LongField(order, tiff_tag::kGpsIfdPointer, 0));
  const WrittenIfd written0 = WriteIfd(writer, ifd0);
  if (!content.exif.empty()) {
    // The patch must come before WriteIfd, while the size is still the offset where the new IFD
    // will start.
    writer.PutLong(written0.valueAt.at(tiff_tag::kExifIfdPointer),
                   static_cast<std::uint32_t>(writer.size()));
    WriteIfd(writer, content.exif);
  }
  if (!content.gps.empty()) {
    writer.PutLong(written0.valueAt.at(tiff_tag::kGpsIfdPointer),
                   static_cast<std::uint32_t>(writer.size()));
    WriteIfd(writer, content.gps);
  }
  // Without IFD1 the next link of IFD0 keeps its zero.
  if (content.ifd1.empty() && content.thumbnail.empty()) return writer.bytes();
  writer.PutLong(written0.nextLinkAt, static_cast<std::uint32_t>(writer.size()));
  std::vector<TiffField> ifd1 = content.ifd1;
  if (!content.thumbnail.empty()) {
    // The length is known now, but the offset has to wait until IFD1 and its values are written.
    ifd1.push_back(LongField(order, tiff_tag::kJpegInterchangeFormat, 0));
    ifd1.push_back(LongField(order, tiff_tag::kJpegInterchangeFormatLength,
                             static_cast<std::uint32_t>(content.thumbnail.size())));
  }
  const WrittenIfd written1 = WriteIfd(writer, ifd1);
  if (!content.thumbnail.empty()) {
    writer.PutLong(written1.valueAt.at(tiff_tag::kJpegInterchangeFormat),
                   static_cast<std::uint32_t>(writer.size()));
    writer.Append(content.thumbnail);
  }
  return writer.bytes();
}

std::vector<TiffField> GpsFields(TiffOrder order) {
  TiffWriter latitude(order);
  // Three rationals, each a numerator and a denominator, make 24 bytes, too many for an entry, so
  // WriteIfd puts them after the directory.
  for (const std::uint32_t part : {35u, 1u, 41u, 1u, 0u, 1u}) latitude.Long(part);
  return {{tiff_tag::kGpsVersionId, tiff_type::kByte, 4, {2, 3, 0, 0}},
          AsciiField(tiff_tag::kGpsLatitudeRef, "N"),
          {tiff_tag::kGpsLatitude, tiff_type::kRational, 3, latitude.bytes()}};
}

// With 1000 entries and valueBytes 60000 the block has 72026 bytes but claims 60 million.
// valueBytes must exceed 4, or a reader takes the offset for the value itself.
std::vector<std::uint8_t> SharedValueExifBlock(TiffOrder order, int entries,
                                               std::uint32_t valueBytes) {
  TiffWriter writer(order);
  writer.Header(8);
  writer.Short(static_cast<std::uint16_t>(entries + 1));
  writer.Short(tiff_tag::kOrientation);
  writer.Short(tiff_type::kShort);
  writer.Long(1);
  writer.Short(6);
  writer.Short(0);
  // Header, count, all entries and next link come before the shared value: with 2 entries, 8 + 2 +
  // 36 + 4 = 50.
  const std::uint32_t valueAt = 8 + 2 + static_cast<std::uint32_t>(entries + 1) * 12 + 4;
  for (int i = 0; i < entries; ++i) {
    writer.Short(static_cast<std::uint16_t>(0xC000 + i));  // private tags, ascending
    writer.Short(tiff_type::kUndefined);
    writer.Long(valueBytes);
    writer.Long(valueAt);
  }
  writer.Long(0);
  writer.Append(std::vector<std::uint8_t>(valueBytes, 0x5A));
  return writer.bytes();
}

std::vector<std::uint8_t> ExifPointerChainBlock(TiffOrder order, int depth) {
  TiffWriter writer(order);
  writer.Header(8);
  writer.Short(2);
  writer.Short(tiff_tag::kOrientation);
  writer.Short(tiff_type::kShort);
  writer.Long(1);
  writer.Short(6);
  writer.Short(0);
  constexpr std::uint32_t kIfdBytes = 2 + 12 + 4;
  writer.Short(tiff_tag::kExifIfdPointer);
  writer.Short(tiff_type::kLong);
  writer.Long(1);
  // The first chained IFD directly follows IFD0, at 38; the later ones follow every 18 bytes, at
  // 56, 74 and so on.
  writer.Long(8 + 2 + 2 * 12 + 4);
  writer.Long(0);
  for (int i = 0; i < depth; ++i) {
    const auto next = static_cast<std::uint32_t>(writer.size()) + kIfdBytes;
    writer.Short(1);
    writer.Short(tiff_tag::kExifIfdPointer);
    writer.Short(tiff_type::kLong);
    writer.Long(1);
    // The last link holds zero, which ends the chain.
    writer.Long(i + 1 < depth ? next : 0);
    writer.Long(0);
  }
  return writer.bytes();
}

std::vector<std::uint8_t> FakeThumbnail(std::size_t size) {
  // At least four bytes, so that the start and end markers do not overlap; a size of 0 gives FF D8
  // FF D9.
  std::vector<std::uint8_t> bytes(std::max<std::size_t>(size, 4), 0x55);
  bytes[0] = 0xFF;
  bytes[1] = 0xD8;
  bytes[bytes.size() - 2] = 0xFF;
  bytes[bytes.size() - 1] = 0xD9;
  return bytes;
}

std::optional<ParsedTiff> ParseTiffForTest(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 8) return std::nullopt;
  ParsedTiff parsed;
  if (bytes[0] == 'I' && bytes[1] == 'I') {
    parsed.order = TiffOrder::Intel;
  } else if (bytes[0] == 'M' && bytes[1] == 'M') {
    parsed.order = TiffOrder::Motorola;
  } else {
    return std::nullopt;
  }
  if (ReadNumber(bytes, 2, 2, parsed.order) != 42) return std::nullopt;
  std::uint32_t next = 0;
  // IFD0 comes first because it holds both pointers and the link to IFD1. Each pointer is followed
  // once and links of the other directories are ignored, so a chain or loop cannot keep this walk
  // going.
  if (!ParseIfd(bytes, parsed.order, ReadNumber(bytes, 4, 4, parsed.order), parsed.ifd0, next)) {
    return std::nullopt;
  }
  if (const auto pointer = parsed.ifd0.find(tiff_tag::kExifIfdPointer);
      pointer != parsed.ifd0.end()) {
    std::uint32_t ignored = 0;
    if (!ParseIfd(bytes, parsed.order, FieldNumber(pointer->second, parsed.order), parsed.exif,
                  ignored)) {
      return std::nullopt;
    }
  }
  if (const auto pointer = parsed.ifd0.find(tiff_tag::kGpsIfdPointer);
      pointer != parsed.ifd0.end()) {
    std::uint32_t ignored = 0;
    if (!ParseIfd(bytes, parsed.order, FieldNumber(pointer->second, parsed.order), parsed.gps,
                  ignored)) {
      return std::nullopt;
    }
  }
  if (next != 0) {
    std::uint32_t ignored = 0;
    if (!ParseIfd(bytes, parsed.order, next, parsed.ifd1, ignored)) return std::nullopt;
    parsed.hasIfd1 = true;
  }
  return parsed;
}

// Gives 0 for other types and short values, which a caller cannot tell from a stored 0.
std::uint32_t FieldNumber(const TiffField& field, TiffOrder order) {
  if (field.type == tiff_type::kShort && field.value.size() >= 2) {
    return ReadNumber(field.value, 0, 2, order);
  }
  if (field.type == tiff_type::kLong && field.value.size() >= 4) {
    return ReadNumber(field.value, 0, 4, order);
  }
  return 0;
}

// Without a NUL the whole value is the text.
std::string FieldText(const TiffField& field) {
  const auto end = std::find(field.value.begin(), field.value.end(), std::uint8_t{0});
  return {field.value.begin(), end};
}

}  // namespace kob::test
