// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/embedded_preview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/jpeg_reader.h"
#include "picture/jpeg_segments.h"
#include "picture/picture_buffer.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Rgb;

constexpr Rgb kPictureColour{200, 40, 40};
constexpr Rgb kPreviewColour{40, 200, 40};
constexpr std::uint8_t kApp2 = 0xE2;

Bytes Solid(int width, int height, Rgb colour) {
  return test::EncodeTestJpeg(width, height, [colour](int, int) { return colour; });
}

// Where the bytes of second begin in WithMpfImage(main, second).
std::uint64_t SecondImageOffset(const Bytes& withSecond, const Bytes& second) {
  return withSecond.size() - second.size();
}

// The options the preview pane decodes with.
JpegReadOptions PaneOptions() {
  JpegReadOptions options;
  options.fast = true;
  options.minimumWidth = 320;
  options.minimumHeight = 240;
  options.fullSizeUpToWidth = 1024;
  return options;
}

bool Near(Rgb a, Rgb b) {
  auto near = [](int x, int y) { return x - y <= 6 && y - x <= 6; };
  return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
}

class EmbeddedPreviewTest : public ::testing::Test {
 protected:
  std::string Write(const Bytes& bytes) {
    const std::string path = folder / ("picture" + std::to_string(files++) + ".jpg");
    EXPECT_TRUE(test::WriteBytes(path, bytes));
    return path;
  }

  test::TempFolder folder;
  int files = 0;
};

// The index is found in either byte order for both kinds of large thumbnail, and its offset,
// counted from the MP header, becomes the place in the file where the second image begins.
TEST_F(EmbeddedPreviewTest, TheHeadGivesThePlaceOfTheLargeThumbnailInTheFile) {
  const Bytes main = Solid(64, 48, kPictureColour);
  const Bytes second = Solid(32, 24, kPreviewColour);
  for (const std::uint32_t type : {test::kMpfLargeThumbnailFullHd, test::kMpfLargeThumbnailVga}) {
    for (const bool little : {false, true}) {
      const Bytes bytes = test::WithMpfImage(main, second, type, little);
      const std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(Write(bytes));
      ASSERT_TRUE(head.has_value());
      EXPECT_EQ(head->frameWidth, 64);
      EXPECT_EQ(head->frameHeight, 48);
      ASSERT_TRUE(head->mpfPreview.has_value()) << type << (little ? " II" : " MM");
      EXPECT_EQ(head->mpfPreview->offset, SecondImageOffset(bytes, second));
      EXPECT_EQ(head->mpfPreview->length, second.size());
      EXPECT_EQ(ParseJpegHeadSegments(bytes)->mpfPreview, head->mpfPreview);
      // The stream read from there is the second image's own head.
      const std::optional<JpegHeadSegments> own =
          ReadJpegHeadSegments(Write(bytes), {}, head->mpfPreview->offset);
      ASSERT_TRUE(own.has_value());
      EXPECT_EQ(own->frameWidth, 32);
      EXPECT_EQ(own->frameHeight, 24);
    }
  }
}

// An index that lists no large thumbnail, or that is damaged, gives none, and the rest of the
// head is read as before.
TEST_F(EmbeddedPreviewTest, AnIndexWithoutALargeThumbnailOrDamagedGivesNone) {
  const Bytes main = Solid(64, 48, kPictureColour);
  const Bytes index = test::MpfPayload(1000, test::kMpfLargeThumbnailFullHd, 500, 900);
  // Payload bytes of the big-endian index: the byte order at 4, the number of images at 34, the
  // entries' offset at 46, the second entry from 70.
  auto changed = [&index](std::size_t at, std::vector<std::uint8_t> with) {
    Bytes bytes = index;
    for (std::size_t i = 0; i < with.size(); ++i) bytes[at + i] = with[i];
    return bytes;
  };
  struct Case {
    const char* what;
    Bytes payload;
  };
  const Case cases[] = {
      {"a stereo pair's other view", test::MpfPayload(1000, test::kMpfDisparity, 500, 900)},
      {"no JPEG data", test::MpfPayload(1000, 0x01000000 | test::kMpfLargeThumbnailVga, 500, 900)},
      {"offset 0", test::MpfPayload(1000, test::kMpfLargeThumbnailVga, 500, 0)},
      {"cut short", Bytes(index.begin(), index.begin() + 60)},
      {"no byte order", changed(4, {'M', 'X'})},
      {"one image", changed(34, {0, 0, 0, 1})},
      {"entries past the end", changed(46, {0, 0, 0xFF, 0xF0})},
      {"entries' offset overflowing", changed(46, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"millions of images", changed(34, {0x00, 0xFF, 0xFF, 0xFF})},
  };
  for (const Case& c : cases) {
    const Bytes bytes = test::WithHeadSegments(main, {test::JpegSegment(kApp2, c.payload)});
    const std::optional<JpegHeadSegments> head = ParseJpegHeadSegments(bytes);
    ASSERT_TRUE(head.has_value()) << c.what;
    EXPECT_EQ(head->mpfPreview, std::nullopt) << c.what;
    EXPECT_EQ(head->frameWidth, 64) << c.what;
  }
}

struct PreviewCase {
  const char* name;
  int width, height;                // the picture
  int previewWidth, previewHeight;  // its large thumbnail
  bool used;
  int decodedWidth, decodedHeight;  // what the pane's decode gives
};

void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

class EmbeddedPreviewCaseTest : public EmbeddedPreviewTest,
                                public ::testing::WithParamInterface<PreviewCase> {};

// The thumbnail stands for the picture only where it shows what the picture would: large
// enough, smaller than the picture, of its shape, and for a picture the pane would not decode
// in full anyway. Otherwise the picture itself is decoded, as before.
TEST_P(EmbeddedPreviewCaseTest, TheThumbnailIsUsedOnlyWhereItCanStandForThePicture) {
  const PreviewCase& c = GetParam();
  const std::string path = Write(test::WithMpfImage(Solid(c.width, c.height, kPictureColour),
                                                    Solid(c.previewWidth, c.previewHeight,
                                                          kPreviewColour)));
  const std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(path);
  ASSERT_TRUE(head.has_value());
  test::RecordingWindowSystem messages;
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(c.width * c.height));
  const bool used = ReadEmbeddedPreview(path, *head, picture, PaneOptions(), messages);
  EXPECT_EQ(used, c.used);
  if (!used) {
    ASSERT_EQ(ReadJpegFile(path, picture, PaneOptions(), messages), JpegReadResult::Loaded);
  }
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(picture.width(), c.decodedWidth);
  EXPECT_EQ(picture.height(), c.decodedHeight);
  const Rgb shown = test::PixelAt(picture, picture.width() / 2, picture.height() / 2);
  EXPECT_TRUE(Near(shown, c.used ? kPreviewColour : kPictureColour))
      << +shown.red << "," << +shown.green << "," << +shown.blue;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, EmbeddedPreviewCaseTest,
    ::testing::Values(
        // 1920 x 1440 at 2 / 8 is still 480 x 360; the picture itself would give 2 / 8 of 4000.
        PreviewCase{"full_hd_class_of_a_4_by_3", 4000, 3000, 1920, 1440, true, 480, 360},
        PreviewCase{"the_smallest_that_counts", 2048, 1536, 640, 480, true, 320, 240},
        // 1616 x 1080 is 3 : 2 within a quarter of a percent.
        PreviewCase{"a_3_by_2_rounded_to_blocks", 3000, 2000, 1616, 1080, true, 404, 270},
        PreviewCase{"a_stored_portrait", 1500, 2000, 768, 1024, true, 384, 512},
        PreviewCase{"too_small", 2048, 1536, 600, 450, false, 512, 384},
        PreviewCase{"another_shape", 2048, 1536, 1024, 576, false, 512, 384},
        PreviewCase{"not_smaller", 1280, 960, 1280, 960, false, 320, 240},
        // Within the ladder's start the pane decodes the picture in full.
        PreviewCase{"a_picture_decoded_in_full", 1024, 768, 800, 600, false, 1024, 768}),
    [](const auto& p) { return std::string(p.param.name); });

// A thumbnail that cannot be read (cut off, or placed past the end of the file) is passed over
// without a message, and the picture is decoded as before.
TEST_F(EmbeddedPreviewTest, AThumbnailThatCannotBeReadIsPassedOverQuietly) {
  const Bytes main = Solid(2048, 1536, kPictureColour);
  const Bytes second = Solid(1024, 768, kPreviewColour);
  const Bytes whole = test::WithMpfImage(main, second);
  const Bytes cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(second.size() / 2));
  const Bytes gone(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(second.size()));
  for (const Bytes& bytes : {cut, gone}) {
    const std::string path = Write(bytes);
    const std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(path);
    ASSERT_TRUE(head.has_value());
    ASSERT_TRUE(head->mpfPreview.has_value());
    test::RecordingWindowSystem messages;
    PictureBuffer picture;
    ASSERT_TRUE(picture.Allocate(2048 * 1536));
    EXPECT_FALSE(ReadEmbeddedPreview(path, *head, picture, PaneOptions(), messages));
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(ReadJpegFile(path, picture, PaneOptions(), messages), JpegReadResult::Loaded);
    EXPECT_TRUE(Near(test::PixelAt(picture, 256, 192), kPictureColour));
  }
}

// The conversion's decode never looks at the thumbnail: it gives the picture's own pixels, byte
// for byte those of the file without it.
TEST_F(EmbeddedPreviewTest, TheConversionsDecodeIsThePictureItself) {
  const Bytes main = test::EncodeTestJpeg(1200, 900, test::GradientPixel);
  const std::string plain = Write(main);
  const std::string carrying = Write(test::WithMpfImage(main, Solid(800, 600, kPreviewColour)));
  test::RecordingWindowSystem messages;
  PictureBuffer expected, decoded;
  ASSERT_TRUE(expected.Allocate(1200 * 900));
  ASSERT_TRUE(decoded.Allocate(1200 * 900));
  ASSERT_EQ(ReadJpegFile(plain, expected, false, messages), JpegReadResult::Loaded);
  ASSERT_EQ(ReadJpegFile(carrying, decoded, false, messages), JpegReadResult::Loaded);
  ASSERT_EQ(decoded.width(), 1200);
  ASSERT_EQ(decoded.height(), 900);
  EXPECT_TRUE(std::equal(decoded.pixels(), decoded.pixels() + 1200 * 900 * 3, expected.pixels()));
}

}  // namespace
}  // namespace kob
