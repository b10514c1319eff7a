// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/icc_profile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace kob {

namespace {

// Joins the ICC chunks of a JPEG head into one profile, and cuts a profile into such chunks again.
// When reading, IccProfileForRgbOutput has AssembleIccProfile check and join the chunks, then
// passes on only an RGB profile. A refusal travels as an empty profile with its reason in words,
// so no partly joined profile gets out. IccProfileSegments goes the other way and writes the same
// 14-byte header that the assembly checks.
constexpr std::string_view kIccId{"ICC_PROFILE\0", 12};
constexpr std::size_t kChunkHeader = 14;           // the identifier, the number, the count
// A segment's 16-bit length counts its own two bytes, so 65535 - 2 leaves 65533 for the payload
// and 65519 for profile bytes.
constexpr std::size_t kMaxChunkBytes = 65533 - kChunkHeader;  // libjpeg's own split
constexpr std::size_t kProfileHeaderBytes = 128;
constexpr std::size_t kColourSpaceAt = 16;  // the data colour space signature, 4 bytes

AssembledIccProfile Problem(std::string problem) { return {{}, std::move(problem)}; }

// Widening each byte first keeps the shift by 24 out of int's sign bit.
std::uint32_t BigEndianLong(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

AssembledIccProfile AssembleIccProfile(std::span<const std::vector<std::uint8_t>> chunks,
                                       bool tooManyChunks) {
  if (tooManyChunks) return Problem("more than 255 chunks");
  if (chunks.empty()) return {};
  // Indexed by the chunk's one-byte number, with slot 0 left null. The pointers refer to the
  // caller's chunks.
  std::array<const std::vector<std::uint8_t>*, 256> byNumber{};
  int count = -1;
  for (const std::vector<std::uint8_t>& chunk : chunks) {
    // The size test comes first: it keeps the comparison and the reads of bytes 12 and 13 inside
    // the chunk.
    if (chunk.size() < kChunkHeader ||
        std::memcmp(chunk.data(), kIccId.data(), kIccId.size()) != 0) {
      return Problem("a chunk without its header");
    }
    const int number = chunk[12];
    const int total = chunk[13];
    if (count >= 0 && total != count) return Problem("chunks that disagree on their count");
    count = total;
    // A stated count of 0 ends here too, as no number lies in 1 .. 0.
    if (number < 1 || number > count) {
      return Problem("chunk " + std::to_string(number) + " of " + std::to_string(count));
    }
    if (byNumber[static_cast<std::size_t>(number)] != nullptr) {
      return Problem("chunk " + std::to_string(number) + " twice");
    }
    byNumber[static_cast<std::size_t>(number)] = &chunk;
  }
  AssembledIccProfile assembled;
  // Joining by number lets the chunks arrive in any order; chunks 1 and 3 of 3 stop at number 2.
  for (int number = 1; number <= count; ++number) {
    const std::vector<std::uint8_t>* chunk = byNumber[static_cast<std::size_t>(number)];
    if (chunk == nullptr) {
      return Problem("chunk " + std::to_string(number) + " of " + std::to_string(count) +
                     " missing");
    }
    assembled.profile.insert(assembled.profile.end(), chunk->begin() + kChunkHeader, chunk->end());
  }
  // The minimum size also covers the reads of the length and, later, of the colour space.
  if (assembled.profile.size() < kProfileHeaderBytes ||
      BigEndianLong(assembled.profile.data()) != assembled.profile.size()) {
    return Problem("a profile of " + std::to_string(assembled.profile.size()) +
                   " bytes that is not the length its header states");
  }
  return assembled;
}

AssembledIccProfile IccProfileForRgbOutput(std::span<const std::vector<std::uint8_t>> chunks,
                                           bool tooManyChunks) {
  AssembledIccProfile assembled = AssembleIccProfile(chunks, tooManyChunks);
  if (assembled.profile.empty()) return assembled;
  const std::string_view space(reinterpret_cast<const char*>(assembled.profile.data()) +
                                   kColourSpaceAt,
                               4);
  if (space != "RGB ") {
    std::string shown(space);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    }
    return Problem("a " + shown + " profile for an RGB picture");
  }
  return assembled;
}

std::vector<std::vector<std::uint8_t>> IccProfileSegments(std::span<const std::uint8_t> profile) {
  std::vector<std::vector<std::uint8_t>> segments;
  // Rounds up: 65519 bytes make one chunk, 65520 make two, none make zero.
  const std::size_t count = (profile.size() + kMaxChunkBytes - 1) / kMaxChunkBytes;
  // Number and count are one byte each, so a longer profile yields no segments, just as an empty
  // one does.
  if (count == 0 || count > 255) return segments;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t begin = i * kMaxChunkBytes;
    const std::size_t end = std::min(profile.size(), begin + kMaxChunkBytes);
    std::vector<std::uint8_t>& segment = segments.emplace_back(kIccId.begin(), kIccId.end());
    segment.push_back(static_cast<std::uint8_t>(i + 1));
    segment.push_back(static_cast<std::uint8_t>(count));
    segment.insert(segment.end(), profile.begin() + static_cast<std::ptrdiff_t>(begin),
                   profile.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return segments;
}

}  // namespace kob
