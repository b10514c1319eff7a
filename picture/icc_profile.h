// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kob {

// An ICC profile put together from the payloads of a JPEG head's APP2 "ICC_PROFILE\0" segments,
// as libjpeg's jpeg_read_icc_profile does: each payload is the identifier, its chunk number
// (1 .. N), N, and the chunk's bytes; every chunk number appears once and every one says the same
// N. The whole must be as long as the profile's header says.
struct AssembledIccProfile {
  std::vector<std::uint8_t> profile;  // empty when there is none or it cannot be carried
  // Why the profile is not carried; empty when it is, or when there was none.
  std::string problem;
};

// tooManyChunks: the head held more ICC segments than a profile can have chunks.
AssembledIccProfile AssembleIccProfile(std::span<const std::vector<std::uint8_t>> chunks,
                                       bool tooManyChunks = false);

// The profile for a picture written as YCbCr from RGB: the assembled one when its colour space is
// RGB; a CMYK or grey profile describes other data and is not carried.
AssembledIccProfile IccProfileForRgbOutput(std::span<const std::vector<std::uint8_t>> chunks,
                                           bool tooManyChunks = false);

// The APP2 payloads that carry profile, in chunk order, each at most 65533 bytes.
std::vector<std::vector<std::uint8_t>> IccProfileSegments(std::span<const std::uint8_t> profile);

}  // namespace kob
