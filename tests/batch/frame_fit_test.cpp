// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The reduction to the 4:3 frame a size names: a portrait picture's height fits the frame's long
// side, stored upright or turned by its EXIF; each size computed once from the upright picture as
// stored; today's sizes straight from the scaled decode; the partial last column and row of a
// scaled decode; and the byte copy's check at the smallest scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/conversion.h"
#include "picture/jpeg_reader.h"
#include "picture/scaler.h"
#include "platform/file_system.h"
#include "platform/progress_bar.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Rgb;

constexpr std::int32_t kMaxPixel = 4032 * 3024;

// A smooth picture with a feature in each corner of its upright form, given as the upright
// picture's pixel at (x, y) of width x height.
Rgb UprightPixel(int x, int y, int width, int height) {
  const int red = 255 * x / width;
  const int green = 255 * y / height;
  const int blue = (x < width / 4 && y < height / 4) ? 255 : 64;
  return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
          static_cast<std::uint8_t>(blue)};
}

Bytes OrientationSegment(std::uint16_t orientation) {
  test::ExifBlockContent content;
  content.ifd0.push_back(test::ShortField(content.order, test::tiff_tag::kOrientation, orientation));
  return test::JpegSegment(0xE1, test::SegmentPayload(std::string("Exif\0\0", 6),
                                                      test::MakeExifBlock(content)));
}

// An upright width x height picture stored as it is, and the same stored sideways (height x width)
// with EXIF Orientation 6: its stored pixel (x, y) is the upright one at (width - 1 - y, x).
void WriteUprightAndSideways(const std::string& upright, const std::string& sideways, int width,
                             int height) {
  const test::TestJpegOptions options{.quality = 95, .fullChroma = true};
  ASSERT_TRUE(test::WriteTestJpeg(
      upright, width, height, [&](int x, int y) { return UprightPixel(x, y, width, height); },
      options));
  const Bytes turned = test::EncodeTestJpeg(
      height, width, [&](int x, int y) { return UprightPixel(width - 1 - y, x, width, height); },
      options);
  ASSERT_TRUE(test::WriteBytes(sideways, test::WithHeadSegments(turned, {OrientationSegment(6)})));
}

class FrameFitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new test::TempFolder; }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(buffers.Allocate(kMaxPixel)); }

  // The pictures, each made on first use: a phone's portrait picture and one of the first
  // cameras' size, each stored upright and sideways, and a camera's 3:2 picture.
  static std::string File(const std::string& name) {
    const std::string path = *folder_ / name;
    if (!std::filesystem::exists(path)) {
      if (name == "portrait.jpg" || name == "sideways.jpg") {
        WriteUprightAndSideways(*folder_ / "portrait.jpg", *folder_ / "sideways.jpg", 3024, 4032);
      } else if (name == "small-portrait.jpg" || name == "small-sideways.jpg") {
        WriteUprightAndSideways(*folder_ / "small-portrait.jpg", *folder_ / "small-sideways.jpg",
                                768, 1024);
      } else if (name == "3x2.jpg") {
        EXPECT_TRUE(test::WriteTestJpeg(path, 6000, 4000, [](int x, int y) {
          return UprightPixel(x, y, 6000, 4000);
        }));
      }
    }
    return path;
  }

  std::optional<PreparedPicture> Prepare(const std::string& path, int targetWidth,
                                         bool willReencode = true) {
    PrepareOptions options;
    options.doResize = targetWidth > 0;
    options.targetWidth = targetWidth;
    options.autoRotate = true;
    options.willReencode = willReencode;
    return PreparePicture(path, date, options, buffers, messages, progress, {});
  }
  Bytes Output(const PreparedPicture& prepared) const {
    return {buffers.outputPicture.pixels(),
            buffers.outputPicture.pixels() +
                static_cast<std::size_t>(prepared.outputWidth) * prepared.outputHeight * 3};
  }

  static test::TempFolder* folder_;
  WorkBuffers buffers;
  test::RecordingWindowSystem messages;
  NoProgress progress;
  PictureDate date{26, 12, 24, 10, 0, 0};
};

test::TempFolder* FrameFitTest::folder_ = nullptr;

double MeanDifference(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

struct PortraitCase {
  const char* size;
  int width, height;            // of the 3024 x 4032 portrait
  int smallWidth, smallHeight;  // of the 768 x 1024 one
};

void PrintTo(const PortraitCase& c, std::ostream* out) { *out << c.size; }

class PortraitTest : public FrameFitTest, public ::testing::WithParamInterface<PortraitCase> {};

// Stored upright or turned by its EXIF, a portrait's height takes the frame's long side; one that
// already fits is never enlarged. Both forms give the same size and, but for the JPEG passes, the
// same picture.
TEST_P(PortraitTest, ItsHeightFitsTheFramesLongSideStoredUprightOrTurned) {
  const PortraitCase& c = GetParam();
  const int target = ReadTargetWidth(c.size);
  const struct {
    const char* upright;
    const char* sideways;
    int width, height;
  } pictures[] = {{"portrait.jpg", "sideways.jpg", c.width, c.height},
                  {"small-portrait.jpg", "small-sideways.jpg", c.smallWidth, c.smallHeight}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.upright);
    const std::optional<PreparedPicture> upright = Prepare(File(picture.upright), target);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->outputWidth, picture.width);
    EXPECT_EQ(upright->outputHeight, picture.height);
    const Bytes uprightPixels = Output(*upright);
    const std::optional<PreparedPicture> sideways = Prepare(File(picture.sideways), target);
    ASSERT_TRUE(sideways);
    EXPECT_TRUE(sideways->uprighted);
    EXPECT_EQ(sideways->outputWidth, picture.width);
    EXPECT_EQ(sideways->outputHeight, picture.height);
    EXPECT_LT(MeanDifference(Output(*sideways), uprightPixels), 2.0);
  }
  EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EverySize, PortraitTest,
    ::testing::Values(PortraitCase{"2560x1920", 1920, 2560, 768, 1024},
                      PortraitCase{"1920x1440", 1440, 1920, 768, 1024},
                      PortraitCase{"1600x1200", 1200, 1600, 768, 1024},
                      PortraitCase{"1280x960", 960, 1280, 768, 1024},
                      PortraitCase{"1024x768", 768, 1024, 768, 1024},  // fits already
                      PortraitCase{"800x600", 600, 800, 600, 800},
                      PortraitCase{"640x480", 480, 640, 480, 640},
                      PortraitCase{"480x360", 360, 480, 360, 480},
                      PortraitCase{"400x300", 300, 400, 300, 400},
                      PortraitCase{"320x240", 240, 320, 240, 320},
                      PortraitCase{"240x180", 180, 240, 180, 240},
                      PortraitCase{"160x120", 120, 160, 120, 160}),
    [](const ::testing::TestParamInfo<PortraitCase>& param) {
      return std::string("To") + param.param.size;
    });

// 6000 x 4000 keeps its 3:2 to the nearest row, computed once from the picture as stored, where
// each rung of the ladder once cut a row.
TEST_F(FrameFitTest, AThreeTwoPictureIsRoundedOnceFromItsStoredSize) {
  const struct {
    int target, width, height;
  } cases[] = {{800, 800, 533}, {480, 480, 320}, {320, 320, 213}, {160, 160, 107},
               {2560, 2560, 1707}, {1024, 1024, 683}};
  for (const auto& c : cases) {
    const std::optional<PreparedPicture> prepared = Prepare(File("3x2.jpg"), c.target);
    ASSERT_TRUE(prepared) << c.target;
    EXPECT_TRUE(prepared->reduced);
    EXPECT_EQ(prepared->outputWidth, c.width) << c.target;
    EXPECT_EQ(prepared->outputHeight, c.height) << c.target;
  }
}

// Today's sizes go from the DCT-scaled decode (the smallest scale at least as large as the
// frame) straight to the frame with the antialiasing filter: the same bytes as that decode and
// that one filter step.
TEST_F(FrameFitTest, TodaysSizesGoStraightFromTheScaledDecodeToTheFrame) {
  const struct {
    int target, eighths;
  } cases[] = {{2560, 4}, {1920, 3}, {1600, 3}, {1280, 2}, {1024, 2}};
  PictureBuffer decoded;
  ASSERT_TRUE(decoded.Allocate(kMaxPixel));
  PictureScaler scaler;
  ASSERT_TRUE(scaler.Allocate(kMaxPixel));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const std::optional<PreparedPicture> prepared = Prepare(File("3x2.jpg"), c.target);
    ASSERT_TRUE(prepared);
    JpegReadOptions options;
    options.minimumLongSide = c.target;
    JpegReadInfo info;
    ASSERT_EQ(ReadJpegFile(File("3x2.jpg"), decoded, options, messages, &info),
              JpegReadResult::Loaded);
    EXPECT_EQ(info.scaleEighths, c.eighths);
    const PictureSize frame = FittedSize({6000, 4000}, c.target);
    ASSERT_TRUE(scaler.ReduceAntialiased(decoded, frame));
    EXPECT_EQ(prepared->outputWidth, frame.width);
    EXPECT_EQ(prepared->outputHeight, frame.height);
    EXPECT_EQ(Output(*prepared),
              Bytes(decoded.pixels(),
                    decoded.pixels() + static_cast<std::size_t>(frame.width) * frame.height * 3));
  }
}

// The four borders of a picture: the mean level of its top and bottom rows and of its left and
// right columns.
struct Borders {
  double top = 0, bottom = 0, left = 0, right = 0;
};

Borders BordersOf(const PictureBuffer& picture) {
  const int width = picture.width();
  const int height = picture.height();
  const auto level = [&](int x, int y) {
    const Rgb pixel = test::PixelAt(picture, x, y);
    return (pixel.red + pixel.green + pixel.blue) / 3.0;
  };
  Borders borders;
  for (int x = 0; x < width; ++x) {
    borders.top += level(x, 0) / width;
    borders.bottom += level(x, height - 1) / width;
  }
  for (int y = 0; y < height; ++y) {
    borders.left += level(0, y) / height;
    borders.right += level(width - 1, y) / height;
  }
  return borders;
}

// A 1-pixel white frame on black at sizes whose scaled decode ends in part of a pixel: the last
// column (and row) then hold part picture, part the block's padding, and weighted as whole pixels
// came out two to three times too bright (255 and 223 where the full picture's reduction gives
// 127 and 78). Each border must be near that of a Lanczos-3 reduction of the full picture to the
// same size, whichever end the partial sample lies at once turned upright: within 24 levels, as
// the scaled decode's own footprint moves a 1-pixel line's level by up to 16.
TEST_F(FrameFitTest, APartialLastColumnOrRowOfAScaledDecodeWeighsWhatItHolds) {
  const struct {
    int width, height;
    int eighths;  // the scale the reduction to 1024 decodes at
  } cases[] = {{2047, 1537, 4}, {3371, 2528, 3}};
  PictureBuffer full;
  ASSERT_TRUE(full.Allocate(kMaxPixel));
  PictureScaler scaler;
  ASSERT_TRUE(scaler.Allocate(kMaxPixel));
  for (const auto& c : cases) {
    for (const int orientation : {1, 3}) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", orientation "
                                      << orientation);
      const std::string path = *folder_ / "frame.jpg";
      const Bytes jpeg = test::EncodeTestJpeg(
          c.width, c.height,
          [&](int x, int y) {
            const bool edge = x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1;
            return edge ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
          },
          {.quality = 95, .fullChroma = true});
      ASSERT_TRUE(test::WriteBytes(
          path, orientation == 1 ? jpeg
                                 : test::WithHeadSegments(jpeg, {OrientationSegment(3)})));
      const std::optional<PreparedPicture> prepared = Prepare(path, 1024);
      ASSERT_TRUE(prepared);
      PictureBuffer& reduced = buffers.outputPicture;
      InitPictureHeader(reduced.header, prepared->outputWidth, prepared->outputHeight, 24);

      // The reference: the full picture (a frame is the same upside down) and one Lanczos-3 step.
      ASSERT_EQ(ReadJpegFile(path, full, false, messages), JpegReadResult::Loaded);
      ASSERT_TRUE(scaler.ReduceAntialiased(full, {prepared->outputWidth, prepared->outputHeight}));
      const Borders got = BordersOf(reduced);
      const Borders expected = BordersOf(full);
      EXPECT_NEAR(got.top, expected.top, 24);
      EXPECT_NEAR(got.bottom, expected.bottom, 24);
      EXPECT_NEAR(got.left, expected.left, 24);
      EXPECT_NEAR(got.right, expected.right, 24);
    }
  }
  EXPECT_TRUE(messages.messages.empty());
}

// The byte copy's check decodes at 1/8 and does not turn the picture: a 4032 x 3024 picture
// turned by its EXIF passes with room for 1024 x 768, and its bytes are copied as they are.
TEST_F(FrameFitTest, AByteCopyIsCheckedAtTheSmallestScaleAndNotTurned) {
  WorkBuffers small;
  ASSERT_TRUE(small.Allocate(786432));
  const std::string source = File("sideways.jpg");  // 4032 x 3024 stored, Orientation 6
  PrepareOptions options;
  options.autoRotate = true;
  options.willReencode = false;
  for (const bool resize : {false, true}) {
    SCOPED_TRACE(resize ? "a frame larger than the picture" : "no reduction");
    options.doResize = resize;
    options.targetWidth = resize ? 4032 : 640;
    const std::optional<PreparedPicture> prepared =
        PreparePicture(source, date, options, small, messages, progress, {});
    ASSERT_TRUE(prepared);
    EXPECT_FALSE(prepared->reduced);
    EXPECT_FALSE(prepared->outputFilled);
    EXPECT_FALSE(prepared->uprighted);
    EXPECT_EQ(prepared->outputWidth, 3024);  // the upright size, as the file's bytes show it
    EXPECT_EQ(prepared->outputHeight, 4032);
    EXPECT_EQ(small.sourcePicture.width(), 504);  // 4032 / 8, as stored
    EXPECT_EQ(small.sourcePicture.height(), 378);

    test::TempFolder out;
    LinuxFileSystem files;
    ASSERT_EQ(WritePicture(*prepared, out / "copy.jpg", {}, small, files, messages, {}),
              WriteResult::Copied);
    EXPECT_EQ(test::ReadBytes(out / "copy.jpg"), test::ReadBytes(source));
  }
  EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
}  // namespace kob
