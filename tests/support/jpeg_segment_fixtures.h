// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kob::test {

// The bytes of one marker segment: 0xFF, marker, the length (payload + 2), the payload.
std::vector<std::uint8_t> JpegSegment(std::uint8_t marker,
                                      const std::vector<std::uint8_t>& payload);

// The payload of a segment: its identifying text (NULs included) followed by body.
std::vector<std::uint8_t> SegmentPayload(const std::string& id,
                                         const std::vector<std::uint8_t>& body);

// jpeg (a whole JPEG file) with segments inserted as they are (whole marker segments or any bytes)
// after its start-of-image marker and the JFIF APP0 segment that follows it, if any.
// An ICC profile of size bytes (at least 164) for colourSpace ("RGB ", "CMYK", "GRAY"): a display
// profile's header with the size and the colour space, one tag (the white point), the rest of
// the bytes a pattern.
std::vector<std::uint8_t> IccProfileBytes(const std::string& colourSpace, std::size_t size);

// The APP2 payload of one chunk: "ICC_PROFILE\0", number, count, the bytes.
std::vector<std::uint8_t> IccChunkPayload(int number, int count,
                                          const std::vector<std::uint8_t>& bytes);

// profile cut into chunk payloads of at most chunkBytes bytes each, numbered in order.
std::vector<std::vector<std::uint8_t>> IccChunkPayloads(const std::vector<std::uint8_t>& profile,
                                                        std::size_t chunkBytes);

std::vector<std::uint8_t> WithHeadSegments(const std::vector<std::uint8_t>& jpeg,
                                           const std::vector<std::vector<std::uint8_t>>& segments);

// The MP index types of a second image: the large thumbnails cameras store, and one that is no
// preview (a stereo pair's other view).
inline constexpr std::uint32_t kMpfLargeThumbnailVga = 0x010001;
inline constexpr std::uint32_t kMpfLargeThumbnailFullHd = 0x010002;
inline constexpr std::uint32_t kMpfDisparity = 0x020002;

// An APP2 "MPF\0" segment's payload listing two images, as a camera writes it: the picture
// itself (offset 0, firstSize bytes) and a second one of secondAttribute (type and format bits)
// at secondOffset, secondSize bytes long, offsets counted from the MP header (the byte after
// "MPF\0"). Big-endian unless littleEndian.
std::vector<std::uint8_t> MpfPayload(std::uint32_t firstSize, std::uint32_t secondAttribute,
                                     std::uint32_t secondSize, std::uint32_t secondOffset,
                                     bool littleEndian = false);

// main (a whole JPEG file) carrying second (another) as its MPF second image: the MPF segment
// inserted after the start-of-image marker (and JFIF APP0) and second appended after main's end,
// where the index says.
std::vector<std::uint8_t> WithMpfImage(const std::vector<std::uint8_t>& main,
                                       const std::vector<std::uint8_t>& second,
                                       std::uint32_t secondAttribute = kMpfLargeThumbnailFullHd,
                                       bool littleEndian = false);

}  // namespace kob::test
