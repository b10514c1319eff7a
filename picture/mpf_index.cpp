// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/mpf_index.h"

#include <cstddef>

namespace kob {

namespace {

// Finds a preview JPEG through a Multi-Picture Format index, which is laid out like a TIFF
// directory. FindMpfLargeThumbnail() reads the byte order, follows the offset to the directory,
// takes the image count and the entry table from its fields, and then searches the entries. U16()
// and U32() index without a test of their own, so ReadOrder() must come first and each range must
// pass Fits() before it is read.
constexpr std::uint16_t kNumberOfImagesTag = 0xB001;
constexpr std::uint16_t kMpEntryTag = 0xB002;
constexpr std::uint16_t kUndefinedType = 7;
constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kFieldBytes = 12;

// The attribute's low 24 bits are the image's type, bits 24 to 26 its data format (0: JPEG).
constexpr std::uint32_t kTypeMask = 0x00FFFFFF;
constexpr std::uint32_t kFormatMask = 0x07000000;
constexpr std::uint32_t kLargeThumbnailVga = 0x010001;
constexpr std::uint32_t kLargeThumbnailFullHd = 0x010002;

// The index's numbers in the byte order its header names; every read is bounds-checked.
class MpReader {
 public:
  explicit MpReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ReadOrder() {
    if (bytes_.size() < 8) return false;
    if (bytes_[0] == 'I' && bytes_[1] == 'I' && bytes_[2] == 0x2A && bytes_[3] == 0) {
      little_ = true;
      return true;
    }
    return bytes_[0] == 'M' && bytes_[1] == 'M' && bytes_[2] == 0 && bytes_[3] == 0x2A;
  }
  bool Fits(std::size_t at, std::size_t size) const {
    // Subtracts instead of adding, since at + size could wrap for offsets taken from the file. Of
    // 100 bytes, 10 fit at 90 but 11 do not.
    return at <= bytes_.size() && size <= bytes_.size() - at;
  }
  std::uint32_t U16(std::size_t at) const { return Number(at, 2); }
  std::uint32_t U32(std::size_t at) const { return Number(at, 4); }

 private:
  std::uint32_t Number(std::size_t at, int size) const {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
      // Takes the most significant byte first in either order: the little-endian bytes 2A 00 are
      // read as 00, then 2A, giving 0x002A.
      const std::uint32_t byte = bytes_[at + static_cast<std::size_t>(little_ ? size - 1 - i : i)];
      value = value << 8 | byte;
    }
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  bool little_ = false;
};

}  // namespace

std::optional<EmbeddedJpeg> FindMpfLargeThumbnail(std::span<const std::uint8_t> header) {
  MpReader reader(header);
  if (!reader.ReadOrder()) return std::nullopt;
  // ReadOrder() has made sure of 8 bytes, which covers this offset at 4 to 7.
  const std::size_t ifd = reader.U32(4);
  if (!reader.Fits(ifd, 2)) return std::nullopt;
  const std::size_t fields = reader.U16(ifd);
  if (!reader.Fits(ifd + 2, fields * kFieldBytes)) return std::nullopt;
  std::uint32_t images = 0;
  std::size_t entries = 0;
  std::size_t entryBytes = 0;
  for (std::size_t i = 0; i < fields; ++i) {
    const std::size_t field = ifd + 2 + i * kFieldBytes;
    const std::uint32_t tag = reader.U16(field);
    if (tag == kNumberOfImagesTag) images = reader.U32(field + 8);
    if (tag == kMpEntryTag && reader.U16(field + 2) == kUndefinedType) {
      // The undefined type counts single bytes, so the count is the table's size, and the value
      // slot holds the table's offset from the start of header. If a tag is repeated, the last one
      // wins.
      entryBytes = reader.U32(field + 4);
      entries = reader.U32(field + 8);
    }
  }
  // A missing image count stays 0 and ends here too. Three images need a table of at least 48
  // bytes.
  if (images < 2 || entryBytes < images * std::size_t{kEntryBytes} ||
      !reader.Fits(entries, images * kEntryBytes)) {
    return std::nullopt;
  }
  for (std::uint32_t n = 1; n < images; ++n) {
    const std::size_t entry = entries + n * kEntryBytes;
    const std::uint32_t attribute = reader.U32(entry);
    const std::uint32_t type = attribute & kTypeMask;
    const std::uint32_t size = reader.U32(entry + 4);
    const std::uint32_t offset = reader.U32(entry + 8);
    // Skips the entry instead of giving up, so that one unusable entry does not hide a thumbnail
    // listed later.
    if ((attribute & kFormatMask) != 0 || size == 0 || offset == 0) continue;
    if (type == kLargeThumbnailVga || type == kLargeThumbnailFullHd) {
      // Both numbers are the entry's own, and header need not reach as far as the stream: the
      // caller has to check them against the file.
      return EmbeddedJpeg{offset, size};
    }
  }
  return std::nullopt;
}

}  // namespace kob
