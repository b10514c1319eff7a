// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/jpeg_segment_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace kob::test {

// Builds JPEG marker segments and splices them into a finished file. SegmentPayload joins an
// identifier and a body, JpegSegment puts the marker and length before that payload, and
// WithHeadSegments inserts the results near the start of a JPEG, in the order given.
std::vector<std::uint8_t> JpegSegment(std::uint8_t marker,
                                      const std::vector<std::uint8_t>& payload) {
  EXPECT_LE(payload.size(), 65533u) << "a segment's payload cannot be longer";
  // The length counts its own two bytes but not the marker, high byte first: a payload of 300
  // gives 302, stored as 0x01 0x2E.
  const std::size_t length = payload.size() + 2;
  std::vector<std::uint8_t> bytes(4 + payload.size());
  bytes[0] = 0xFF;
  bytes[1] = marker;
  bytes[2] = static_cast<std::uint8_t>(length >> 8);
  bytes[3] = static_cast<std::uint8_t>(length & 0xFF);
  std::copy(payload.begin(), payload.end(), bytes.begin() + 4);
  return bytes;
}

std::vector<std::uint8_t> SegmentPayload(const std::string& id,
                                         const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> payload(id.begin(), id.end());
  payload.insert(payload.end(), body.begin(), body.end());
  return payload;
}

std::vector<std::uint8_t> WithHeadSegments(const std::vector<std::uint8_t>& jpeg,
                                           const std::vector<std::vector<std::uint8_t>>& segments) {
  std::size_t at = 2;  // after the start-of-image marker
  if (jpeg.size() >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) {
    // Skips the APP0 marker (2 bytes) and its length: a length of 16 moves the insertion point
    // from 2 to 20.
    at += 2 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
  }
  EXPECT_LE(at, jpeg.size());
  std::vector<std::uint8_t> bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  for (const std::vector<std::uint8_t>& segment : segments) {
    bytes.insert(bytes.end(), segment.begin(), segment.end());
  }
  bytes.insert(bytes.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
  return bytes;
}

}  // namespace kob::test
