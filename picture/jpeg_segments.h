// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/mpf_index.h"

namespace kob {

// The metadata segments at the head of a JPEG file, read from the markers before its first scan
// without decoding any pixel.
struct JpegHeadSegments {
  // The first APP1 "Exif\0\0" segment's payload after its six identifying bytes: the TIFF
  // structure that EXIF readers take. Empty when the file has none.
  std::vector<std::uint8_t> exif;
  // The first APP1 XMP segment's whole payload ("http://ns.adobe.com/xap/1.0/\0" and the packet).
  std::vector<std::uint8_t> xmp;
  // Every APP2 "ICC_PROFILE\0" segment's whole payload, in file order: at most kMaxIccChunks.
  std::vector<std::vector<std::uint8_t>> icc;
  // The head holds more ICC segments than a profile can have chunks: icc is empty, the profile
  // cannot be assembled.
  bool iccOverflow = false;
  // The size the first frame header (SOFn) gives; 0 x 0 when the head ends before one.
  std::int32_t frameWidth = 0;
  std::int32_t frameHeight = 0;
  // The large thumbnail that the first APP2 "MPF\0" segment's index lists, its offset counted
  // from the first of the bytes (the start of the file or of the stream read).
  std::optional<EmbeddedJpeg> mpfPreview;
  bool operator==(const JpegHeadSegments&) const = default;
};

// A chunk number is one byte: a profile has at most 255 chunks.
inline constexpr std::size_t kMaxIccChunks = 255;

// What a reading collects besides the EXIF structure, the frame header and the MPF index, which
// it always does. A reading for the EXIF alone ends at the EXIF segment (and may so miss the
// frame header and the MPF index).
struct HeadSegmentsWanted {
  bool xmp = true;
  bool icc = true;
  bool endAtExif = false;
};
inline constexpr HeadSegmentsWanted kExifOnly{false, false, true};
inline constexpr HeadSegmentsWanted kWithoutXmpOrIcc{false, false, false};

// The segments of the bytes of a file's head (as many of its first bytes as are given). nullopt
// when they do not begin with a JPEG start-of-image marker. A segment cut off by the end of the
// bytes, or a damaged marker sequence, ends the reading: what was complete before it is kept.
std::optional<JpegHeadSegments> ParseJpegHeadSegments(std::span<const std::uint8_t> bytes,
                                                      HeadSegmentsWanted wanted = {});

// Reads only the head of the file at path (the segments before the first scan, never the whole
// file) and parses it. nullopt when the file cannot be read, is no regular file (a named pipe is
// refused at once) or is not JPEG data. The head is read in 64 KiB chunks and at most 4 MiB of
// it: segments beyond that are taken as cut off by the end. Each byte is walked once. With
// offset, the same for the JPEG stream that begins there (a picture embedded in the file).
std::optional<JpegHeadSegments> ReadJpegHeadSegments(const std::string& path,
                                                     HeadSegmentsWanted wanted = {},
                                                     std::uint64_t offset = 0);

}  // namespace kob
