// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "picture/jpeg_reader.h"
#include "picture/jpeg_writer.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using test::Rgb;

// Checks WriteJpegFile by writing real files into a temporary folder and examining the result as
// decoded pixels, as marker segments or as raw bytes. The fixture supplies the folder, the picture
// and a window that records messages, so a refused write is judged by its false return, its
// message and what is left on disk. A path that already exists is refused, so each write meant to
// succeed uses a file name of its own. CreateMessage builds the one text expected for each kind of
// refusal.
std::string CreateMessage(const std::string& path) {
  return "J６iファイル【" + path + "】を作成できませんでした";
}

// The payload starts at offset + 4 and holds length - 2 bytes, so a 3-byte comment has length 5.
struct Segment {
  std::uint8_t marker;
  std::size_t offset;  // of the 0xFF
  std::size_t length;  // the length field: the bytes after the marker, itself included
};

// The marker segments of a JPEG file up to its first scan.
std::vector<Segment> HeaderSegments(const std::vector<std::uint8_t>& file) {
  std::vector<Segment> segments;
  // Skips the two bytes of the start-of-image marker, which has no length field.
  std::size_t at = 2;
  // Four bytes are needed for a marker and its length; a shorter rest, or a byte other than 0xFF,
  // ends the walk with the segments found so far.
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    const Segment segment{file[at + 1], at,
                          static_cast<std::size_t>(file[at + 2] << 8 | file[at + 3])};
    segments.push_back(segment);
    // Compressed data follows the scan header and can't be walked by lengths. The scan segment
    // itself is already in the list.
    if (segment.marker == 0xDA) break;  // start of scan
    // The length leaves out the two marker bytes: from offset 2, a length of 16 leads to 2 + 2 +
    // 16 = 20.
    at += 2 + segment.length;
  }
  return segments;
}

// A file name of a numbered series, e.g. Numbered("q", 75) is "q75.jpg".
std::string Numbered(const char* stem, int number, int second = -1) {
  char name[64];
  // A negative second number means there is none, so 0 still counts: Numbered("t", 0, 0) is
  // "t0_0.jpg".
  if (second < 0) {
    std::snprintf(name, sizeof name, "%s%d.jpg", stem, number);
  } else {
    std::snprintf(name, sizeof name, "%s%d_%d.jpg", stem, number, second);
  }
  return name;
}

std::vector<std::string> Entries(const test::TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

class JpegWriterTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a buffer.
  void SetUp() override { ASSERT_TRUE(picture.Allocate(1024 * 768)); }

  bool Write(const std::string& path, int quality = 75, std::string_view comment = "kob") {
    return WriteJpegFile(path, quality, picture.header, picture.pixels(), comment, window);
  }

  test::TempFolder folder;
  test::RecordingWindowSystem window;
  PictureBuffer picture;
};

TEST_F(JpegWriterTest, RoundTripKeepsSizeColoursAndOrientation) {
  // Top half one colour, bottom half another, each with red and blue far apart: a flipped
  // picture or an exchange of blue and red cannot pass.
  const Rgb top{220, 120, 20};
  const Rgb bottom{10, 200, 240};
  test::FillPicture(picture, 64, 48, [&](int, int y) { return y < 24 ? top : bottom; });
  const std::string path = folder / "round_trip.jpg";
  ASSERT_TRUE(Write(path, 95));
  EXPECT_TRUE(window.messages.empty());
  const auto decoded = test::DecodeForTest(path);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 64);
  EXPECT_EQ(decoded->height, 48);
  // Rows 2 and 45 lie well away from the colour change at row 24, where lossy blocks may mix both
  // colours. The tolerance of 3 covers rounding.
  for (const auto& [y, expected] : {std::pair{2, top}, std::pair{45, bottom}}) {
    const Rgb got = decoded->At(10, y);
    EXPECT_NEAR(got.red, expected.red, 3) << "row " << y;
    EXPECT_NEAR(got.green, expected.green, 3) << "row " << y;
    EXPECT_NEAR(got.blue, expected.blue, 3) << "row " << y;
  }
}

TEST_F(JpegWriterTest, UniformGreyDecodesToItsExactLevelThroughTheReader) {
  // JPEG shifts samples by 128 before the transform, so this grey has only zero coefficients and
  // quantisation loses nothing. The size, 33 x 17, also leaves the edge blocks partly filled.
  test::FillPicture(picture, 33, 17, [](int, int) { return Rgb{128, 128, 128}; });
  const std::string path = folder / "grey.jpg";
  ASSERT_TRUE(Write(path, 75));
  PictureBuffer read;
  ASSERT_TRUE(read.Allocate(1024));
  ASSERT_EQ(ReadJpegFile(path, read, false, window), JpegReadResult::Loaded);
  EXPECT_EQ(read.width(), 33);
  EXPECT_EQ(read.height(), 17);
  // ASSERT stops at the first wrong byte instead of reporting up to 1683 of them.
  for (int i = 0; i < 33 * 17 * 3; ++i) ASSERT_EQ(read.pixels()[i], 128) << "byte " << i;
}

TEST_F(JpegWriterTest, BaselineJfifWithOneCommentDirectlyAfterTheJfifSegment) {
  test::FillPicture(picture, 16, 16, test::GradientPixel);
  const std::string longComment(65533, 'x');  // the longest a segment can hold
  // The explicit length of 3 keeps the zero byte inside "a\0b"; built from the bare literal, the
  // view would end after "a".
  const std::string_view comments[] = {
      "", "97/04/01 12:34:56\r\nGamma 1.0 1.0 1.0", "撮影日時 1997年", std::string_view("a\0b", 3),
      longComment};
  int index = 0;
  for (const std::string_view comment : comments) {
    SCOPED_TRACE(comment.size());
    const std::string path = folder / Numbered("comment", index++);
    ASSERT_TRUE(Write(path, 80, comment));
    const std::vector<std::uint8_t> file = test::ReadBytes(path);
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    const std::vector<Segment> segments = HeaderSegments(file);
    ASSERT_GE(segments.size(), 3u);
    EXPECT_EQ(segments[0].marker, 0xE0);  // APP0 JFIF
    // The first segment starts at offset 2, so its payload starts at 6, after marker and length.
    EXPECT_EQ(std::string(file.begin() + 4 + 2, file.begin() + 4 + 7), std::string("JFIF\0", 5));
    ASSERT_EQ(segments[1].marker, 0xFE);
    EXPECT_EQ(segments[1].length, comment.size() + 2);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(file.data()) + segments[1].offset + 4,
                               comment.size()),
              comment);
    EXPECT_EQ(segments[2].marker, 0xDB);  // the quantisation tables come next
    int commentSegments = 0;
    int baselineFrames = 0;
    for (const Segment& segment : segments) {
      commentSegments += segment.marker == 0xFE;
      baselineFrames += segment.marker == 0xC0;
      EXPECT_NE(segment.marker, 0xC2) << "not progressive";
    }
    EXPECT_EQ(commentSegments, 1);
    EXPECT_EQ(baselineFrames, 1);
  }
}

TEST_F(JpegWriterTest, QualityIsLimitedToOneToHundred) {
  test::FillPicture(picture, 32, 24, test::GradientPixel);
  struct Case {
    int quality;
    int sameAs;
  };
  for (const Case c : {Case{0, 1}, Case{-20, 1}, Case{150, 100}}) {
    const std::string asked = folder / Numbered("q", c.quality);
    // Both 0 and -20 are compared with quality 1, so the asked quality goes into the name too.
    // Adding 100 keeps it from being negative, which Numbered would drop: the names are
    // limit1_100.jpg and limit1_80.jpg.
    const std::string limit = folder / Numbered("limit", c.sameAs, c.quality + 100);
    ASSERT_TRUE(Write(asked, c.quality));
    ASSERT_TRUE(Write(limit, c.sameAs));
    EXPECT_EQ(test::ReadBytes(asked), test::ReadBytes(limit)) << c.quality;
  }
}

TEST_F(JpegWriterTest, RefusedWritesShowTheCreateMessageAndLeaveNothing) {
  test::FillPicture(picture, 16, 16, test::GradientPixel);
  const std::string existing = folder / "taken.jpg";
  ASSERT_TRUE(test::WriteBytes(existing, {1, 2, 3}));
  const std::string missingFolder = folder / "no_such_folder/out.jpg";
  for (const std::string& path : {missingFolder, existing}) {
    window.messages.clear();
    EXPECT_FALSE(Write(path));
    EXPECT_EQ(window.messages, std::vector<std::string>{CreateMessage(path)});
  }
  EXPECT_EQ(test::ReadBytes(existing), (std::vector<std::uint8_t>{1, 2, 3}));
  // Also shows that the missing folder was not created.
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"taken.jpg"});
}

TEST_F(JpegWriterTest, AFullDiskShowsTheCreateMessageAndLeavesNoPartOfTheFile) {
  const test::SmallDisk disk(folder / "card", 16);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
  // Noise does not compress: 200 x 150 pixels make far more than 16 KiB.
  test::FillPicture(picture, 200, 150, [](int x, int y) {
    // The unsigned factor makes the product wrap modulo 2^32, and the shift keeps its top byte.
    // For x = 1, y = 0 that gives v = 54, hence green 162 and blue 270 - 256 = 14.
    const auto v = static_cast<std::uint8_t>((x * 7919 + y * 104729) * 2654435761u >> 24);
    return Rgb{v, static_cast<std::uint8_t>(v * 3), static_cast<std::uint8_t>(v * 5)};
  });
  const std::string path = folder / "card/full.jpg";
  EXPECT_FALSE(Write(path, 100));
  EXPECT_EQ(window.messages, std::vector<std::string>{CreateMessage(path)});
  // The disk object is still alive here, so this looks into the small disk itself.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "card"));
}

TEST_F(JpegWriterTest, PicturesLibjpegRefusesWriteNothing) {
  const std::string path = folder / "refused.jpg";
  // One byte too many: with its own two bytes the length would be 65536, which 16 bits can't hold.
  const std::string tooLong(65534, 'x');
  test::FillPicture(picture, 16, 16, test::GradientPixel);
  EXPECT_FALSE(WriteJpegFile(path, 75, picture.header, picture.pixels(), tooLong, window));
  BitmapInfoHeader empty;
  InitPictureHeader(empty, 0, 0, 24);
  EXPECT_FALSE(WriteJpegFile(path, 75, empty, picture.pixels(), "", window));
  BitmapInfoHeader tooWide;
  InitPictureHeader(tooWide, 70000, 1, 24);  // past libjpeg's 65500
  EXPECT_FALSE(WriteJpegFile(path, 75, tooWide, picture.pixels(), "", window));
  // The messages were not cleared in between, so exactly one per refusal must be there.
  EXPECT_EQ(window.messages, std::vector<std::string>(3, CreateMessage(path)));
  EXPECT_TRUE(Entries(folder).empty());
}

TEST_F(JpegWriterTest, ThreadsWritingAtOnceEachGetTheSameBytes) {
  test::FillPicture(picture, 200, 150, test::GradientPixel);
  const std::string single = folder / "single.jpg";
  ASSERT_TRUE(Write(single));
  const std::vector<std::uint8_t> expected = test::ReadBytes(single);
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  // Each thread adds only to its own int, a separate memory location, so no lock is needed.
  std::vector<int> written(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it; everything else is shared by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      test::RecordingWindowSystem own;  // each thread has its own messages, as kob-batch does
      for (int i = 0; i < 10; ++i) {
        const std::string path = folder / Numbered("t", t, i);
        written[t] += WriteJpegFile(path, 75, picture.header, picture.pixels(), "kob", own);
      }
    });
  }
  // The counts and files may be looked at only after every thread has ended.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(written[t], 10);
    for (int i = 0; i < 10; ++i) {
      const std::string path = folder / Numbered("t", t, i);
      ASSERT_EQ(test::ReadBytes(path), expected) << path;
    }
  }
}

}  // namespace
}  // namespace kob
