// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kob {

// The shape of an EXIF structure (TIFF bytes) as a plain walk of its standard directories finds
// it: IFD0 and the chain after it, and the Exif, GPS and interoperability directories they point
// to, each directory once. A maker note counts as one value.
struct ExifLayout {
  // The value bytes the entries claim outside themselves (count x type size, when more than the
  // four bytes an entry holds), summed over every entry walked.
  std::uint64_t claimedValueBytes = 0;
  // The first directory, pointer or value found outside the structure; empty when none is.
  std::string outside;
};

ExifLayout WalkExifLayout(std::span<const std::uint8_t> tiff);

// A structure whose entries claim more value bytes than this many times its own size shares its
// values between entries, which no camera does and which makes a reader copy each value once per
// entry: it is treated as damaged before the library sees it.
inline constexpr std::uint64_t kMaxClaimedValueBytesPerByte = 4;

// Why tiff is treated as damaged before the library reads it; empty when it is not.
std::string ExifLayoutDamage(std::span<const std::uint8_t> tiff);

}  // namespace kob
