// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/jpeg_segment_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace kob::test {

// Builds the parts of a JPEG file that carry metadata, and puts them into finished JPEG bytes: ICC
// profiles split over chunks, and the index of a multi-picture file with its second image. Payload
// builders give the bytes after a segment's length field; JpegSegment then adds marker and length,
// and WithHeadSegments inserts the finished segments near the start of the file. The length field
// has 16 bits and counts itself, which limits a payload to 65533 bytes.
std::vector<std::uint8_t> JpegSegment(std::uint8_t marker,
                                      const std::vector<std::uint8_t>& payload) {
  EXPECT_LE(payload.size(), 65533u) << "a segment's payload cannot be longer";
  const std::size_t length = payload.size() + 2;
  std::vector<std::uint8_t> bytes(4 + payload.size());
  bytes[0] = 0xFF;
  bytes[1] = marker;
  bytes[2] = static_cast<std::uint8_t>(length >> 8);
  bytes[3] = static_cast<std::uint8_t>(length & 0xFF);
  std::copy(payload.begin(), payload.end(), bytes.begin() + 4);
  return bytes;
}

// The identifier is copied as it stands, so a terminating zero byte must already be part of id.
std::vector<std::uint8_t> SegmentPayload(const std::string& id,
                                         const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> payload(id.begin(), id.end());
  payload.insert(payload.end(), body.begin(), body.end());
  return payload;
}

// Makes a header, a tag table with one tag and that tag's data; everything else is filler. The
// smallest size is 164: 128 bytes of header, 4 for the tag count, 12 for the entry and 20 for the
// data.
std::vector<std::uint8_t> IccProfileBytes(const std::string& colourSpace, std::size_t size) {
  EXPECT_GE(size, 164u);
  EXPECT_EQ(colourSpace.size(), 4u);
  std::vector<std::uint8_t> profile(size);
  // A changing pattern, so that chunks lost or put together in the wrong order show up in a
  // comparison. It comes first because the tag written below overwrites its start.
  for (std::size_t i = 132; i < size; ++i) profile[i] = static_cast<std::uint8_t>(i * 7);
  const auto put = [&profile](std::size_t at, std::uint32_t value) {
    // ICC numbers are big-endian: 0x04300000 at 8 becomes 04 30 00 00.
    for (int i = 0; i < 4; ++i) profile[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  const auto text = [&profile](std::size_t at, const std::string& signature) {
    std::copy(signature.begin(), signature.end(), profile.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(0, static_cast<std::uint32_t>(size));
  put(8, 0x04300000);  // version 4.3
  text(12, "mntr");
  text(16, colourSpace);
  text(20, "XYZ ");
  text(36, "acsp");
  put(68, 0x0000F6D6);  // the D50 illuminant, X Y Z in s15Fixed16
  put(72, 0x00010000);
  put(76, 0x0000D32D);
  // One tag, the media white point, so that a reader finds a tag table.
  put(128, 1);
  text(132, "wtpt");
  // The tag's data starts at 144, right behind the 12-byte entry at 132, and is 20 bytes long.
  put(136, 144);
  put(140, 20);
  text(144, "XYZ ");
  put(148, 0);
  put(152, 0x0000F6D6);
  put(156, 0x00010000);
  put(160, 0x0000D32D);
  return profile;
}

std::vector<std::uint8_t> IccChunkPayload(int number, int count,
                                          const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> body{static_cast<std::uint8_t>(number),
                                 static_cast<std::uint8_t>(count)};
  body.insert(body.end(), bytes.begin(), bytes.end());
  // The length 12 is given because the identifier ends in a zero byte, where the string would
  // otherwise stop.
  return SegmentPayload(std::string("ICC_PROFILE\0", 12), body);
}

// Chunk numbers start at 1, and number and count take one byte each, so a profile may have at most
// 255 chunks. chunkBytes must not be 0, and at most 65519 fits a segment: 65533 less 12 for the
// identifier and 2 for the numbers.
std::vector<std::vector<std::uint8_t>> IccChunkPayloads(const std::vector<std::uint8_t>& profile,
                                                        std::size_t chunkBytes) {
  // Rounds up: 1000 bytes in chunks of 400 make 3, the last holding 200.
  const std::size_t count = (profile.size() + chunkBytes - 1) / chunkBytes;
  std::vector<std::vector<std::uint8_t>> payloads;
  for (std::size_t i = 0; i < count; ++i) {
    const auto begin = profile.begin() + static_cast<std::ptrdiff_t>(i * chunkBytes);
    const auto end = profile.begin() +
                     static_cast<std::ptrdiff_t>(std::min(profile.size(), (i + 1) * chunkBytes));
    payloads.push_back(IccChunkPayload(static_cast<int>(i + 1), static_cast<int>(count),
                                       std::vector<std::uint8_t>(begin, end)));
  }
  return payloads;
}

namespace {

// Where WithHeadSegments inserts: after the start-of-image marker and a JFIF APP0 segment.
std::size_t HeadInsertionPoint(const std::vector<std::uint8_t>& jpeg) {
  std::size_t at = 2;
  if (jpeg.size() >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) {
    // The length field leaves out the marker's two bytes: a JFIF segment of length 16 puts the
    // insertion point at 2 + 2 + 16 = 20.
    at += 2 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
  }
  EXPECT_LE(at, jpeg.size());
  return at;
}

}  // namespace

// The segments go in unchanged and in the given order, so each must be complete with marker and
// length, as JpegSegment returns it.
std::vector<std::uint8_t> WithHeadSegments(const std::vector<std::uint8_t>& jpeg,
                                           const std::vector<std::vector<std::uint8_t>>& segments) {
  const std::size_t at = HeadInsertionPoint(jpeg);
  std::vector<std::uint8_t> bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  for (const std::vector<std::uint8_t>& segment : segments) {
    bytes.insert(bytes.end(), segment.begin(), segment.end());
  }
  bytes.insert(bytes.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
  return bytes;
}

namespace {

// Appends the low size bytes of value: 0x2A in two bytes is 2A 00 when little and 00 2A otherwise.
void PutNumber(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size, bool little) {
  for (int i = 0; i < size; ++i) {
    const int shift = 8 * (little ? i : size - 1 - i);
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

}  // namespace

std::vector<std::uint8_t> MpfPayload(std::uint32_t firstSize, std::uint32_t secondAttribute,
                                     std::uint32_t secondSize, std::uint32_t secondOffset,
                                     bool littleEndian) {
  constexpr std::uint32_t kFirstIfd = 8;
  constexpr std::uint32_t kFields = 3;
  // Counted from the byte-order mark, not from "MPF": 8 + 2 + 36 + 4 = 50. A change to the number
  // of fields moves the entries with it.
  constexpr std::uint32_t kEntries = kFirstIfd + 2 + 12 * kFields + 4;
  constexpr std::uint32_t kPrimary = 0x20030000;  // representative, baseline MP primary image
  const bool l = littleEndian;
  std::vector<std::uint8_t> bytes{'M', 'P', 'F', 0};
  bytes.push_back(l ? 'I' : 'M');
  bytes.push_back(l ? 'I' : 'M');
  PutNumber(bytes, 0x2A, 2, l);
  PutNumber(bytes, kFirstIfd, 4, l);
  PutNumber(bytes, kFields, 2, l);
  // MPFVersion "0100", NumberOfImages 2, MPEntry: 2 x 16 bytes at kEntries.
  PutNumber(bytes, 0xB000, 2, l);
  PutNumber(bytes, 7, 2, l);
  PutNumber(bytes, 4, 4, l);
  // Four characters and not a number, so their order stays the same in both byte orders.
  PutNumber(bytes, 0x30313030, 4, false);  // "0100"
  PutNumber(bytes, 0xB001, 2, l);
  PutNumber(bytes, 4, 2, l);
  PutNumber(bytes, 1, 4, l);
  PutNumber(bytes, 2, 4, l);
  PutNumber(bytes, 0xB002, 2, l);
  PutNumber(bytes, 7, 2, l);
  PutNumber(bytes, 32, 4, l);
  // The 32 bytes do not fit the field's four-byte value, which therefore holds the offset of the
  // entries.
  PutNumber(bytes, kEntries, 4, l);
  PutNumber(bytes, 0, 4, l);  // no next IFD
  // The first image's offset is 0, as the format asks for the image that holds the index.
  for (const auto& [attribute, size, offset] :
       {std::tuple{kPrimary, firstSize, 0u}, std::tuple{secondAttribute, secondSize, secondOffset}}) {
    PutNumber(bytes, attribute, 4, l);
    PutNumber(bytes, size, 4, l);
    PutNumber(bytes, offset, 4, l);
    PutNumber(bytes, 0, 4, l);  // no dependent images
  }
  return bytes;
}

std::vector<std::uint8_t> WithMpfImage(const std::vector<std::uint8_t>& main,
                                       const std::vector<std::uint8_t>& second,
                                       std::uint32_t secondAttribute, bool littleEndian) {
  // The index's length does not depend on the numbers in it: made once to learn where things go.
  const std::size_t segmentBytes = JpegSegment(0xE2, MpfPayload(0, 0, 0, 0)).size();
  // Offsets in the index count from its byte-order mark, which lies this far into the finished
  // file.
  const std::size_t header = HeadInsertionPoint(main) + 4 + 4;  // marker, length, "MPF\0"
  const std::size_t firstSize = main.size() + segmentBytes;
  // With a main file of 1000 bytes, an insertion point of 20 and a segment of 90 bytes, firstSize
  // is 1090, header 28 and the stored offset 1062; 28 + 1062 is 1090, where the second image is
  // appended.
  const std::vector<std::uint8_t> segment = JpegSegment(
      0xE2, MpfPayload(static_cast<std::uint32_t>(firstSize), secondAttribute,
                       static_cast<std::uint32_t>(second.size()),
                       static_cast<std::uint32_t>(firstSize - header), littleEndian));
  std::vector<std::uint8_t> bytes = WithHeadSegments(main, {segment});
  bytes.insert(bytes.end(), second.begin(), second.end());
  return bytes;
}

}  // namespace kob::test
