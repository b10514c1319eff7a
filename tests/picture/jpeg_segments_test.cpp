// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "picture/jpeg_segments.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::JpegSegment;
using test::SegmentPayload;

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint8_t kCom = 0xFE;
const std::string kExifId{"Exif\0\0", 6};
const std::string kXmpId{"http://ns.adobe.com/xap/1.0/\0", 29};
const std::string kIccId{"ICC_PROFILE\0", 12};

Bytes Filled(std::size_t size, std::uint8_t first) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

Bytes Concat(const std::vector<Bytes>& parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

Bytes SmallJpeg() { return test::EncodeTestJpeg(16, 16, test::GradientPixel); }

class JpegSegmentsTest : public ::testing::Test {
 protected:
  // The segments ReadJpegHeadSegments finds in a file of bytes.
  std::optional<JpegHeadSegments> ReadFile(const Bytes& bytes, HeadSegmentsWanted wanted = {}) {
    const std::string path = folder / ("picture" + std::to_string(files++) + ".jpg");
    EXPECT_TRUE(test::WriteBytes(path, bytes));
    return ReadJpegHeadSegments(path, wanted);
  }

  test::TempFolder folder;
  int files = 0;
};

TEST_F(JpegSegmentsTest, FindsExifXmpAndEveryIccSegmentBeforeTheScan) {
  const Bytes tiff = Filled(300, 1);
  const Bytes xmp = SegmentPayload(kXmpId, Filled(200, 2));
  const Bytes icc1 = SegmentPayload(kIccId, Bytes{1, 2}),
              icc2 = SegmentPayload(kIccId, Bytes{2, 2});
  const Bytes jpeg = test::WithHeadSegments(
      SmallJpeg(),
      {JpegSegment(kApp1, SegmentPayload(kExifId, tiff)), JpegSegment(kApp1, xmp),
       JpegSegment(kApp2, icc1), JpegSegment(kCom, Filled(40, 3)), JpegSegment(kApp2, icc2),
       // Only the first EXIF and XMP segments count.
       JpegSegment(kApp1, SegmentPayload(kExifId, Filled(30, 4))),
       JpegSegment(kApp1, SegmentPayload(kXmpId, Filled(30, 5))),
       // Neither EXIF nor XMP nor ICC: another APP1 and an APP2 of another kind.
       JpegSegment(kApp1, SegmentPayload("Other\0", Filled(10, 6))),
       JpegSegment(kApp2, SegmentPayload("MPF\0", Filled(10, 7)))});
  // What follows the first scan is never looked at, even an EXIF segment.
  const Bytes withTail = Concat(
      {jpeg, JpegSegment(kApp1, SegmentPayload(kExifId, Filled(9, 8))), JpegSegment(kApp2, icc1)});
  // The frame header of the 16 x 16 picture comes before its scan; the MPF segment above lists
  // no picture.
  const JpegHeadSegments expected{tiff, xmp, {icc1, icc2}, false, 16, 16, std::nullopt};

  const std::optional<JpegHeadSegments> parsed = ParseJpegHeadSegments(withTail);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, expected);
  const std::optional<JpegHeadSegments> read = ReadFile(withTail);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, expected);
}

TEST_F(JpegSegmentsTest, DamageEndsTheReadingAndKeepsWhatCameBefore) {
  struct Case {
    const char* name;
    Bytes afterExif;
  };
  const Bytes tiff = Filled(100, 1);
  const Bytes exif = JpegSegment(kApp1, SegmentPayload(kExifId, tiff));
  const Bytes icc = JpegSegment(kApp2, SegmentPayload(kIccId, Filled(100, 2)));
  const Bytes cutIcc(icc.begin(), icc.begin() + 50);
  const Case cases[] = {
      {"a segment cut off by the end", cutIcc},
      {"the end inside a length", {0xFF, kApp2, 0x00}},
      {"the end after fill bytes", {0xFF, 0xFF, 0xFF}},
      {"a length below 2", Concat({{0xFF, kApp2, 0x00, 0x01}, icc})},
      {"a length of 0", Concat({{0xFF, kApp2, 0x00, 0x00}, icc})},
      {"no marker where one should be", Concat({{0x12, 0x34}, icc})},
      {"a stuffed zero instead of a marker", Concat({{0xFF, 0x00}, icc})},
      {"a second start of image", Concat({{0xFF, 0xD8}, icc})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Concat({{0xFF, 0xD8}, exif, c.afterExif});
    for (const std::optional<JpegHeadSegments>& found :
         {ParseJpegHeadSegments(bytes), ReadFile(bytes)}) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->exif, tiff);
      EXPECT_TRUE(found->icc.empty());
    }
  }

  // An EXIF segment cut off is not taken in part.
  const Bytes cutExif = Concat({{0xFF, 0xD8}, Bytes(exif.begin(), exif.end() - 1)});
  for (const std::optional<JpegHeadSegments>& found :
       {ParseJpegHeadSegments(cutExif), ReadFile(cutExif)}) {
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->exif.empty());
  }
}

TEST_F(JpegSegmentsTest, PassesOverFillBytesAndStandaloneMarkers) {
  const Bytes tiff = Filled(100, 1);
  const Bytes icc = SegmentPayload(kIccId, Filled(100, 2));
  const Bytes bytes = Concat({{0xFF, 0xD8, 0xFF, 0xFF, 0xFF},  // fill bytes before a marker
                              JpegSegment(kApp1, SegmentPayload(kExifId, tiff)),
                              {0xFF, 0x01, 0xFF, 0xD0, 0xFF, 0xFF, 0xD7},  // TEM, RST0, RST7
                              JpegSegment(kApp2, icc),
                              Bytes{0xFF, 0xDA, 0x00, 0x02}});
  for (const std::optional<JpegHeadSegments>& found :
       {ParseJpegHeadSegments(bytes), ReadFile(bytes)}) {
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->exif, tiff);
    EXPECT_EQ(found->icc, std::vector<Bytes>{icc});
  }
}

TEST_F(JpegSegmentsTest, WhatIsNoJpegGivesNothing) {
  const Bytes cases[] = {{}, {0xFF}, {0xD8, 0xFF}, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}};
  for (const Bytes& bytes : cases) {
    EXPECT_EQ(ParseJpegHeadSegments(bytes), std::nullopt);
    EXPECT_EQ(ReadFile(bytes), std::nullopt);
  }
  EXPECT_EQ(ReadJpegHeadSegments(folder / "missing.jpg"), std::nullopt);
}

TEST_F(JpegSegmentsTest, AFolderOrPipeWithAPictureNameGivesNothingAtOnce) {
  const std::string subfolder = folder / "folder.jpg";
  ASSERT_EQ(mkdir(subfolder.c_str(), 0700), 0);
  EXPECT_EQ(ReadJpegHeadSegments(subfolder), std::nullopt);

  // A pipe whose writer never writes: reading it would wait for ever. The test holds the
  // writer's end and lets go of it only after the wait, so that a reading that does wait ends.
  const std::string pipe = folder / "x.jpg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  std::future<std::optional<JpegHeadSegments>> read =
      std::async(std::launch::async, [&] { return ReadJpegHeadSegments(pipe); });
  const bool returned = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  close(writer);
  EXPECT_TRUE(returned);
  EXPECT_EQ(read.get(), std::nullopt);
}

TEST_F(JpegSegmentsTest, FindsSegmentsPastTheFirstChunkOfTheFile) {
  // A 60 KB comment first: the EXIF segment crosses the first 64 KiB, the ICC segments after
  // it take several more reads.
  const Bytes tiff = Filled(20000, 1);
  std::vector<Bytes> icc;
  for (std::uint8_t i = 0; i < 3; ++i) icc.push_back(SegmentPayload(kIccId, Filled(65000, i)));
  const Bytes jpeg = test::WithHeadSegments(
      SmallJpeg(),
      {JpegSegment(kCom, Filled(60000, 9)), JpegSegment(kApp1, SegmentPayload(kExifId, tiff)),
       JpegSegment(kApp2, icc[0]), JpegSegment(kApp2, icc[1]), JpegSegment(kApp2, icc[2])});
  const std::optional<JpegHeadSegments> found = ReadFile(jpeg);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->exif, tiff);
  EXPECT_EQ(found->icc, icc);
}

// A chunk number is one byte: a head of more ICC segments holds no profile, and collecting them
// all (200,000 empty ones fit the head's bound) would cost memory for nothing.
TEST_F(JpegSegmentsTest, MoreIccSegmentsThanAProfileHasChunksAreNotCollected) {
  for (const std::size_t count : {std::size_t{255}, std::size_t{256}, std::size_t{200'000}}) {
    std::vector<Bytes> segments(count, JpegSegment(kApp2, SegmentPayload(kIccId, Bytes{1, 1})));
    const Bytes tiff = Filled(100, 1);
    segments.push_back(JpegSegment(kApp1, SegmentPayload(kExifId, tiff)));  // after them
    const Bytes jpeg = test::WithHeadSegments(SmallJpeg(), segments);
    for (const std::optional<JpegHeadSegments>& found : {ParseJpegHeadSegments(jpeg), ReadFile(jpeg)}) {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->exif, tiff) << count;
      EXPECT_EQ(found->iccOverflow, count > kMaxIccChunks) << count;
      EXPECT_EQ(found->icc.size(), count > kMaxIccChunks ? 0 : count) << count;
    }
  }
}

// A reading for the orientation or the date collects nothing else, and ends at the EXIF.
TEST_F(JpegSegmentsTest, AReadingForTheExifAloneCollectsNothingElse) {
  const Bytes tiff = Filled(100, 1);
  const Bytes jpeg = test::WithHeadSegments(
      SmallJpeg(), {JpegSegment(kApp2, SegmentPayload(kIccId, Bytes{1, 1, 9})),
                    JpegSegment(kApp1, SegmentPayload(kXmpId, Filled(30, 5))),
                    JpegSegment(kApp1, SegmentPayload(kExifId, tiff)),
                    JpegSegment(kApp2, SegmentPayload(kIccId, Bytes{1, 1, 9}))});
  for (const std::optional<JpegHeadSegments>& found :
       {ParseJpegHeadSegments(jpeg, kExifOnly), ReadFile(jpeg, kExifOnly)}) {
    ASSERT_TRUE(found.has_value());
    // The reading ends at the EXIF segment, before the frame header.
    EXPECT_EQ(*found, (JpegHeadSegments{tiff, {}, {}, false, 0, 0, std::nullopt}));
  }
}

TEST_F(JpegSegmentsTest, AHeadOfManyMegabytesIsReadOnlyToItsBound) {
  // 70 full comment segments (4.6 MB) before the EXIF one: far more than any real head, so the
  // reading gives up before it, while the whole bytes in memory still hold it.
  std::vector<Bytes> segments(70, JpegSegment(kCom, Filled(65533, 0)));
  const Bytes tiff = Filled(100, 1);
  segments.push_back(JpegSegment(kApp1, SegmentPayload(kExifId, tiff)));
  const Bytes jpeg = test::WithHeadSegments(SmallJpeg(), segments);
  const std::optional<JpegHeadSegments> parsed = ParseJpegHeadSegments(jpeg);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->exif, tiff);
  const std::optional<JpegHeadSegments> read = ReadFile(jpeg);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->exif.empty());
}

}  // namespace
}  // namespace kob
