// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

// The reduced-scale decode of ReadJpegFile: the scale M / 8 chosen for the bounds, the size the
// library gives for it, the capacity test on that size, and the full-size decode unchanged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "picture/jpeg_reader.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using test::PixelAt;
using test::Rgb;

constexpr Rgb kFlat{90, 160, 210};

std::vector<std::uint8_t> Bytes(const PictureBuffer& picture) {
  const std::size_t size = static_cast<std::size_t>(picture.width()) * picture.height() * 3;
  return {picture.pixels(), picture.pixels() + size};
}

// A flat picture of the stored size, small and fast to make: only the size matters here.
std::string FlatJpeg(const test::TempFolder& folder, int width, int height) {
  const std::string path =
      folder / ("flat-" + std::to_string(width) + "x" + std::to_string(height) + ".jpg");
  EXPECT_TRUE(
      test::WriteTestJpeg(path, width, height, [](int, int) { return kFlat; }, {.quality = 30}));
  return path;
}

struct ScaleCase {
  const char* name;
  int storedWidth;
  int storedHeight;
  int minimumWidth;
  int minimumHeight;
  bool axesSwapped;
  int fullSizeUpToWidth;
  int eighths;  // expected
  int width;    // decoded
  int height;
};

std::ostream& operator<<(std::ostream& out, const ScaleCase& c) { return out << c.name; }

class ReducedScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ReducedScaleTest, DecodesAtTheSmallestScaleThatMeetsTheBounds) {
  const ScaleCase& c = GetParam();
  test::TempFolder folder;
  const std::string path = FlatJpeg(folder, c.storedWidth, c.storedHeight);
  // Room for the largest decode of the table only, far less than the full sizes: the capacity
  // test must apply to the decoded size.
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(2250 * 1500));
  test::RecordingWindowSystem window;
  JpegReadOptions options;
  options.minimumWidth = c.minimumWidth;
  options.minimumHeight = c.minimumHeight;
  options.axesSwapped = c.axesSwapped;
  options.fullSizeUpToWidth = c.fullSizeUpToWidth;
  JpegReadInfo info;
  ASSERT_EQ(ReadJpegFile(path, picture, options, window, &info), JpegReadResult::Loaded);
  EXPECT_EQ(info.storedWidth, c.storedWidth);
  EXPECT_EQ(info.storedHeight, c.storedHeight);
  EXPECT_EQ(info.scaleEighths, c.eighths);
  ASSERT_EQ(picture.width(), c.width);
  ASSERT_EQ(picture.height(), c.height);
  // The whole picture decoded: its corners hold the flat colour (4:2:0 at quality 30 keeps it
  // within a few levels).
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.width - 1, c.height - 1}}) {
    const Rgb got = PixelAt(picture, x, y);
    EXPECT_NEAR(got.red, kFlat.red, 6);
    EXPECT_NEAR(got.green, kFlat.green, 6);
    EXPECT_NEAR(got.blue, kFlat.blue, 6);
  }
  EXPECT_TRUE(window.messages.empty());
}

// Sizes are the library's: ceil(stored x M / 8) per side.
INSTANTIATE_TEST_SUITE_P(
    StoredSizesAndBounds, ReducedScaleTest,
    ::testing::Values(
        ScaleCase{"camera_4_3_to_1024", 6000, 4500, 1024, 0, false, 0, 2, 1500, 1125},
        ScaleCase{"twelve_megapixels_to_1024", 4000, 3000, 1024, 0, false, 0, 3, 1500, 1125},
        ScaleCase{"just_wider_stays_full_size", 1025, 768, 1024, 0, false, 0, 8, 1025, 768},
        ScaleCase{"wide_16_9", 1280, 720, 1024, 0, false, 0, 7, 1120, 630},
        ScaleCase{"preview_bounds", 6000, 4000, 320, 240, false, 0, 1, 750, 500},
        ScaleCase{"portrait_as_stored", 4000, 6000, 1024, 0, false, 0, 3, 1500, 2250},
        ScaleCase{"portrait_turned", 4000, 6000, 1024, 0, true, 0, 2, 1000, 1500},
        ScaleCase{"landscape_turned_both_bounds", 6000, 4000, 1024, 768, true, 0, 3, 2250, 1500},
        ScaleCase{"rounded_up_size_meets_the_bound", 4001, 3001, 1501, 0, false, 0, 3, 1501, 1126},
        ScaleCase{"height_bound_only", 4000, 3000, 0, 600, false, 0, 2, 1000, 750},
        ScaleCase{"smaller_than_the_bound", 640, 480, 1024, 768, false, 0, 8, 640, 480},
        ScaleCase{"no_bounds", 1280, 720, 0, 0, false, 0, 8, 1280, 720},
        // The preview's bounds on a picture the ladder takes as it is: its full size, unless
        // it is wider than that.
        ScaleCase{"preview_of_1024_reduced", 1024, 768, 320, 240, false, 0, 3, 384, 288},
        ScaleCase{"preview_of_1024_full_size", 1024, 768, 320, 240, false, 1024, 8, 1024, 768},
        ScaleCase{"preview_of_1025_reduced", 1025, 768, 320, 240, false, 1024, 3, 385, 288}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ReducedScaleDecodeTest, TooLargeAtTheChosenScaleStillTellsTheHeader) {
  test::TempFolder folder;
  const std::string path = FlatJpeg(folder, 6000, 4500);
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(1024 * 768));  // 1500 x 1125 does not fit
  test::FillPicture(picture, 40, 30, test::GradientPixel);
  const std::vector<std::uint8_t> previous = Bytes(picture);
  test::RecordingWindowSystem window;
  JpegReadOptions options;
  options.minimumWidth = 1024;
  JpegReadInfo info;
  EXPECT_EQ(ReadJpegFile(path, picture, options, window, &info), JpegReadResult::TooLarge);
  EXPECT_EQ(info.storedWidth, 6000);
  EXPECT_EQ(info.storedHeight, 4500);
  EXPECT_EQ(info.scaleEighths, 2);
  EXPECT_EQ(picture.width(), 40);
  EXPECT_EQ(Bytes(picture), previous);
  EXPECT_TRUE(window.messages.empty());

  // A file that cannot be opened has no header: the info says nothing of the last one.
  EXPECT_EQ(ReadJpegFile(folder / "gone.jpg", picture, options, window, &info),
            JpegReadResult::OpenFailed);
  EXPECT_EQ(info.storedWidth, 0);
  EXPECT_EQ(info.storedHeight, 0);
  EXPECT_EQ(info.scaleEighths, 8);
}

// A progressive camera file keeps its full-size coefficients while it is decoded at a reduced
// scale: the memory bound must allow for them, not only for the small picture decoded.
TEST(ReducedScaleDecodeTest, ALargeProgressiveFileDecodesAtAReducedScale) {
  test::TempFolder folder;
  const std::string path = folder / "progressive.jpg";
  ASSERT_TRUE(test::WriteTestJpeg(path, 6000, 4500, [](int, int) { return kFlat; },
                                  {.quality = 30, .progressive = true, .fullChroma = true}));
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(1500 * 1125));
  test::RecordingWindowSystem window;
  JpegReadOptions options;
  options.minimumWidth = 1024;
  EXPECT_EQ(ReadJpegFile(path, picture, options, window), JpegReadResult::Loaded);
  EXPECT_EQ(picture.width(), 1500);
  EXPECT_TRUE(window.messages.empty());
}

TEST(ReducedScaleDecodeTest, FullSizeThroughTheOptionsIsTheOldDecodeByteForByte) {
  test::TempFolder folder;
  const std::string path = folder / "gradient.jpg";
  ASSERT_TRUE(test::WriteTestJpeg(path, 641, 480, test::GradientPixel));  // 4:2:0
  PictureBuffer before;
  PictureBuffer after;
  ASSERT_TRUE(before.Allocate(1024 * 768) && after.Allocate(1024 * 768));
  test::RecordingWindowSystem window;
  for (const bool fast : {false, true}) {
    // No bounds, and bounds the picture cannot meet below the full size.
    for (const int minimumWidth : {0, 1024}) {
      SCOPED_TRACE(testing::Message() << "fast " << fast << ", minimum width " << minimumWidth);
      ASSERT_EQ(ReadJpegFile(path, before, fast, window), JpegReadResult::Loaded);
      JpegReadOptions options;
      options.fast = fast;
      options.minimumWidth = minimumWidth;
      JpegReadInfo info;
      ASSERT_EQ(ReadJpegFile(path, after, options, window, &info), JpegReadResult::Loaded);
      EXPECT_EQ(info.scaleEighths, 8);
      EXPECT_EQ(after.header.biSizeImage, before.header.biSizeImage);
      EXPECT_EQ(Bytes(after), Bytes(before));
    }
  }
}

TEST(ReducedScaleDecodeTest, AReducedDecodeIsThePictureAtHalfTheSizeTheRightWayUp) {
  // A smooth ramp in each direction: a half-size decode is close to the mean of each 2 x 2
  // block of the full decode, which a flipped or shifted picture is not.
  auto ramp = [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 255 / 639), static_cast<std::uint8_t>(y * 255 / 479),
               100};
  };
  test::TempFolder folder;
  const std::string path = folder / "ramp.jpg";
  ASSERT_TRUE(test::WriteTestJpeg(path, 640, 480, ramp, {.quality = 95, .fullChroma = true}));
  PictureBuffer full;
  PictureBuffer half;
  ASSERT_TRUE(full.Allocate(640 * 480) && half.Allocate(640 * 480));
  test::RecordingWindowSystem window;
  ASSERT_EQ(ReadJpegFile(path, full, false, window), JpegReadResult::Loaded);
  JpegReadOptions options;
  options.minimumWidth = 320;
  ASSERT_EQ(ReadJpegFile(path, half, options, window), JpegReadResult::Loaded);
  ASSERT_EQ(half.width(), 320);
  ASSERT_EQ(half.height(), 240);
  int largest = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      int red = 0, green = 0;
      for (int k = 0; k < 4; ++k) {
        const Rgb p = PixelAt(full, 2 * x + k % 2, 2 * y + k / 2);
        red += p.red;
        green += p.green;
      }
      const Rgb got = PixelAt(half, x, y);
      largest = std::max({largest, std::abs(got.red * 4 - red), std::abs(got.green * 4 - green)});
    }
  }
  EXPECT_LE(largest, 4 * 3) << "levels x 4";
}

}  // namespace
}  // namespace kob

namespace kob {
namespace {

// A file whose data ends early still loads (completed in grey), and says that it warned.
TEST(ReducedScaleDecodeTest, TheInfoCountsTheDecodersWarnings) {
  for (const auto& [name, warned] :
       {std::pair{"trunc_half.jpg", true}, std::pair{"valid_baseline_420_640x480.jpg", false}}) {
    PictureBuffer picture;
    ASSERT_TRUE(picture.Allocate(640 * 480));
    test::RecordingWindowSystem window;
    JpegReadInfo info;
    EXPECT_EQ(ReadJpegFile(std::string(KOB_TEST_DATA) + "/corpus/" + name, picture,
                           JpegReadOptions{}, window, &info),
              JpegReadResult::Loaded);
    EXPECT_EQ(info.warnings > 0, warned) << name;
  }
}

}  // namespace
}  // namespace kob
