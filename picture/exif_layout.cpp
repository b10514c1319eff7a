// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/exif_layout.h"

#include <cstddef>
#include <set>
#include <vector>

namespace kob {

namespace {

constexpr std::uint16_t kExifIfdPointer = 0x8769;
constexpr std::uint16_t kGpsIfdPointer = 0x8825;
constexpr std::uint16_t kInteropIfdPointer = 0xA005;
constexpr std::size_t kEntryBytes = 12;
// More directories than any camera writes (IFD0, IFD1, Exif, GPS, interoperability and a few
// more) end the walk: a chain of thousands is a hostile file's, and is damage by itself.
constexpr std::size_t kMaxDirectories = 64;

// The bytes of one value of a TIFF type; 0 for a type the standard does not define.
std::uint64_t TypeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;   // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                   // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;         // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
  }
}

class LayoutWalk {
 public:
  explicit LayoutWalk(std::span<const std::uint8_t> tiff) : tiff_(tiff) {}

  ExifLayout Run() {
    if (tiff_.size() < 8) return Outside("the header");
    intel_ = tiff_[0] == 'I';
    pending_.push_back(Long(4));
    while (!pending_.empty() && layout_.outside.empty()) {
      const std::uint32_t offset = pending_.back();
      pending_.pop_back();
      Directory(offset);
    }
    return layout_;
  }

 private:
  std::uint16_t Short(std::size_t at) const {
    return intel_ ? static_cast<std::uint16_t>(tiff_[at] | tiff_[at + 1] << 8)
                  : static_cast<std::uint16_t>(tiff_[at] << 8 | tiff_[at + 1]);
  }
  std::uint32_t Long(std::size_t at) const {
    const std::uint32_t high = Short(intel_ ? at + 2 : at);
    const std::uint32_t low = Short(intel_ ? at : at + 2);
    return high << 16 | low;
  }
  bool Inside(std::uint64_t at, std::uint64_t size) const {
    return at <= tiff_.size() && size <= tiff_.size() - at;
  }
  ExifLayout Outside(const char* what) {
    layout_.outside = what;
    return layout_;
  }

  void Directory(std::uint32_t offset) {
    if (offset == 0 || !visited_.insert(offset).second) return;
    if (visited_.size() > kMaxDirectories) {
      layout_.outside = "more than " + std::to_string(kMaxDirectories) + " directories";
      return;
    }
    if (!Inside(offset, 2)) {
      layout_.outside = "a directory at " + std::to_string(offset);
      return;
    }
    const std::size_t count = Short(offset);
    const std::size_t entries = std::size_t{offset} + 2;
    if (!Inside(entries, count * kEntryBytes + 4)) {
      layout_.outside = "the directory at " + std::to_string(offset);
      return;
    }
    for (std::size_t i = 0; i < count; ++i) Entry(entries + i * kEntryBytes);
    pending_.push_back(Long(entries + count * kEntryBytes));  // the next directory, if any
  }

  void Entry(std::size_t at) {
    const std::uint16_t tag = Short(at);
    const std::uint64_t bytes = TypeSize(Short(at + 2)) * Long(at + 4);
    if (tag == kExifIfdPointer || tag == kGpsIfdPointer || tag == kInteropIfdPointer) {
      pending_.push_back(Long(at + 8));
      return;
    }
    if (bytes <= 4) return;
    layout_.claimedValueBytes += bytes;
    if (!Inside(Long(at + 8), bytes) && layout_.outside.empty()) {
      layout_.outside = "the value of tag " + std::to_string(tag);
    }
  }

  std::span<const std::uint8_t> tiff_;
  bool intel_ = true;
  std::vector<std::uint32_t> pending_;
  std::set<std::uint32_t> visited_;
  ExifLayout layout_;
};

}  // namespace

ExifLayout WalkExifLayout(std::span<const std::uint8_t> tiff) { return LayoutWalk(tiff).Run(); }

std::string ExifLayoutDamage(std::span<const std::uint8_t> tiff) {
  const ExifLayout layout = WalkExifLayout(tiff);
  if (layout.claimedValueBytes > kMaxClaimedValueBytesPerByte * tiff.size()) {
    return "its entries claim " + std::to_string(layout.claimedValueBytes) +
           " bytes of values in " + std::to_string(tiff.size()) + " bytes";
  }
  return {};
}

}  // namespace kob
