// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// HEIC files made by libheif's own encoder, read through the picture-file entry point and
// compared with libheif's own decode of the same file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <lcms2.h>

#include "picture/heif_reader.h"
#include "picture/icc_profile.h"
#include "picture/nclx_profile.h"
#include "picture/picture_file.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/heif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using test::PixelAt;
using test::Rgb;

// The size is counted in pixels, not bytes: 1,920,000 here. The fixture's picture and the
// reference buffer both use it, so it must hold the largest picture that a test reads without
// allocating again, now 640 by 480.
constexpr std::int32_t kCapacity = 1600 * 1200;

// The tests compare this text whole with what the window recorded, so a change of wording in the
// reader needs the same change here.
std::string ReadMessage(const std::string& path) {
  return "画像ファイル【" + path + "】を読み込めませんでした";
}

// The bytes are copied out, so the result stays as it was when the same buffer is read into again.
// Three bytes a pixel are taken with no padding between rows: 64 by 48 gives 9216. The cast on the
// width comes first, so the whole product is worked out in size_t.
std::vector<std::uint8_t> Bytes(const PictureBuffer& picture) {
  const std::size_t size = static_cast<std::size_t>(picture.width()) * picture.height() * 3;
  return {picture.pixels(), picture.pixels() + size};
}

// Red in the stored picture's top-left quarter, blue elsewhere: where the red goes shows the turn.
Rgb QuarterPixel(int x, int y, int width, int height) {
  // For 256 by 128 the red covers x below 128 and y below 64. As only one quarter is red, a turn
  // or mirroring that moves it to another corner can be told by looking at two points.
  return x < width / 2 && y < height / 2 ? Rgb{230, 20, 20} : Rgb{20, 20, 230};
}

// The limits lie far from both colours of QuarterPixel, as lossy coding shifts the values a
// little: 230, 20, 20 passes and 20, 20, 230 does not.
bool IsReddish(Rgb c) { return c.red > 150 && c.blue < 100; }

// The preview's decode: a thumbnail filling the pane where there is one, FFmpeg's decoder.
PictureReadOptions PreviewOptions() {
  // With a pane of 320 by 240 a thumbnail of 400 by 300 is large enough and one of 200 by 150 is
  // not; the thumbnail test below builds on these two numbers.
  PictureReadOptions preview;
  preview.fast = true;
  preview.minimumWidth = 320;
  preview.minimumHeight = 240;
  return preview;
}

// GoogleTest builds a new fixture for each test, so folder, window and picture start fresh. Within
// a test they are shared: a message recorded by one read is still there at the next, and a test
// that needs another capacity allocates the picture again before it reads.
class HeifReaderTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test reads into a picture
  // without memory.
  void SetUp() override { ASSERT_TRUE(picture.Allocate(kCapacity)); }

  // The file through the entry point, expected Loaded, and libheif's own decode of it (its
  // primary image: the file has no thumbnail).
  void ExpectSameAsLibheif(const std::string& path, const PictureReadOptions& options = {}) {
    PictureMetadata metadata;
    PictureReadInfo info;
    // An ASSERT leaves only this helper, not the test that called it, so the checks after the call
    // still run and may fail as well.
    ASSERT_EQ(ReadPictureFile(path, picture, options, window, &info, &metadata),
              PictureReadResult::Loaded);
    EXPECT_EQ(info.format, PictureFormat::Heif);
    // This is expected with the default options too, not just with those of the preview.
    EXPECT_TRUE(info.fastHevcDecoder);
    EXPECT_EQ(metadata.format, PictureFormat::Heif);
    const std::optional<test::DecodedHeif> reference = test::DecodeHeifForTest(path);
    ASSERT_TRUE(reference);
    // The reference goes through a PictureBuffer of its own, so that both sides have the same byte
    // layout and can be compared without any tolerance.
    PictureBuffer expected;
    ASSERT_TRUE(expected.Allocate(kCapacity));
    test::CopyToPicture(*reference, expected);
    EXPECT_EQ(picture.width(), reference->width);
    EXPECT_EQ(picture.height(), reference->height);
    EXPECT_EQ(Bytes(picture), Bytes(expected));
    // The messages are not cleared here, so a test must not call this helper after a read that
    // reported something.
    EXPECT_TRUE(window.messages.empty());
  }

  test::TempFolder folder;
  test::RecordingWindowSystem window;
  PictureBuffer picture;
};

TEST_F(HeifReaderTest, LandscapePortraitAndTenBitPicturesDecodeAsLibheifDecodesThem) {
  struct Case {
    const char* name;
    int width;
    int height;
    int bitDepth;
  };
  // The cases also vary the name's ending and its letter case. 201 by 133 is odd in both
  // directions, which tries the last column and the last row.
  for (const Case& c : {Case{"landscape.heic", 320, 240, 8}, Case{"portrait.HEIC", 240, 320, 8},
                        Case{"ten-bit.heif", 320, 240, 10}, Case{"odd.hif", 201, 133, 8}}) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / c.name;
    test::TestHeifOptions options;
    options.bitDepth = c.bitDepth;
    ASSERT_TRUE(test::WriteTestHeif(path, c.width, c.height, test::GradientPixel, options));
    ExpectSameAsLibheif(path);
    // The size and a colour are checked against the values given to the encoder as well, since the
    // comparison above would pass if both decodes were wrong in the same way.
    EXPECT_EQ(picture.width(), c.width);
    EXPECT_EQ(picture.height(), c.height);
    // Near the colours given: the channels are where they belong, also for 10 bits.
    const Rgb given = test::GradientPixel(c.width / 2, c.height / 2);
    const Rgb got = PixelAt(picture, c.width / 2, c.height / 2);
    // At 320 by 240 this is the pixel at 160, 120. The margin of 12 levels is for what lossy
    // coding changes; a 10-bit sample not brought down to 8 bits would miss it by far more.
    EXPECT_NEAR(got.red, given.red, 12);
    EXPECT_NEAR(got.green, given.green, 12);
    EXPECT_NEAR(got.blue, given.blue, 12);
  }
}

TEST_F(HeifReaderTest, TheContainersRotationAndMirroringAreApplied) {
  // The sides differ, so a quarter turn shows in the size as well: 256 by 128 becomes 128 by 256.
  // That tells 5 from 1 and 7 from 3, which put the red in the same corner.
  constexpr int kWidth = 256;
  constexpr int kHeight = 128;
  const auto pixel = [](int x, int y) { return QuarterPixel(x, y, kWidth, kHeight); };
  // Where the stored top-left quarter shows, as EXIF's orientations say: 6 turns a quarter
  // clockwise (the top-left corner goes top-right), 2 mirrors, 3 turns a half.
  struct Case {
    int orientation;
    bool swapped;
    bool redRight;
    bool redBottom;
  };
  for (const Case& c : {Case{1, false, false, false}, Case{2, false, true, false},
                        Case{3, false, true, true}, Case{4, false, false, true},
                        Case{5, true, false, false}, Case{6, true, true, false},
                        Case{7, true, true, true}, Case{8, true, false, true}}) {
    SCOPED_TRACE(c.orientation);
    const std::string path = folder / ("turned-" + std::to_string(c.orientation) + ".heic");
    test::TestHeifOptions options;
    options.orientation = c.orientation;
    ASSERT_TRUE(test::WriteTestHeif(path, kWidth, kHeight, pixel, options));
    ExpectSameAsLibheif(path);
    const int width = c.swapped ? kHeight : kWidth;
    const int height = c.swapped ? kWidth : kHeight;
    ASSERT_EQ(picture.width(), width);
    ASSERT_EQ(picture.height(), height);
    // The point lies an eighth in from the corner, well away from the border between the colours
    // at the half. For orientation 6 the picture is 128 by 256 and the point is 112, 32, which
    // comes from the stored pixel 32, 15 in the red quarter.
    const int x = c.redRight ? width * 7 / 8 : width / 8;
    const int y = c.redBottom ? height * 7 / 8 : height / 8;
    EXPECT_TRUE(IsReddish(PixelAt(picture, x, y)));
    // The point mirrored through the centre must not be red, so a picture that came out red all
    // over fails.
    EXPECT_FALSE(IsReddish(PixelAt(picture, width - 1 - x, height - 1 - y)));
  }
}

TEST_F(HeifReaderTest, TheFormatIsToldByTheBytesNotTheName) {
  const std::string heicNamedJpg = folder / "IMG_0001.JPG";
  ASSERT_TRUE(test::WriteTestHeif(heicNamedJpg, 160, 120, test::GradientPixel));
  EXPECT_EQ(SniffPictureFormat(heicNamedJpg), PictureFormat::Heif);
  ExpectSameAsLibheif(heicNamedJpg);

  // A JPEG named .heic decodes exactly as the JPEG reader decodes it.
  const std::string jpegNamedHeic = folder / "IMG_0002.HEIC";
  ASSERT_TRUE(test::WriteTestJpeg(jpegNamedHeic, 160, 120, test::GradientPixel));
  EXPECT_EQ(SniffPictureFormat(jpegNamedHeic), PictureFormat::Jpeg);
  PictureReadInfo info;
  ASSERT_EQ(ReadPictureFile(jpegNamedHeic, picture, {}, window, &info), PictureReadResult::Loaded);
  EXPECT_EQ(info.format, PictureFormat::Jpeg);
  // A second buffer is needed because both decodes must exist at once to be compared.
  PictureBuffer direct;
  ASSERT_TRUE(direct.Allocate(kCapacity));
  ASSERT_EQ(ReadJpegFile(jpegNamedHeic, direct, false, window), JpegReadResult::Loaded);
  EXPECT_EQ(Bytes(picture), Bytes(direct));
}

TEST_F(HeifReaderTest, MetadataComesAsAJpegCarriesIt) {
  namespace tag = test::tiff_tag;
  test::ExifBlockContent content;
  // EXIF asks for a quarter turn here while the test sets none in the container. The checks below
  // expect the raw block unchanged, still with its 6, and the parsed orientation as 1.
  content.ifd0 = {test::ShortField(content.order, tag::kOrientation, 6)};
  content.exif = {test::AsciiField(tag::kDateTimeOriginal, "2024:05:01 13:05:09")};
  test::TestHeifOptions options;
  options.exif = test::MakeExifBlock(content);
  const std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>";
  options.xmp.assign(packet.begin(), packet.end());
  // The two codes are followed by the x and y of red, green, blue and white. The profile made from
  // them is only material to embed; what such a profile does to colours is tested further down.
  options.icc = MakeIccProfileForNclx({12, 13, 0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f,
                                       0.3127f, 0.3290f});
  ASSERT_FALSE(options.icc.empty());
  const std::string path = folder / "meta.heic";
  ASSERT_TRUE(test::WriteTestHeif(path, 160, 120, test::GradientPixel, options));

  const std::optional<PictureMetadata> metadata = ReadPictureMetadata(path);
  ASSERT_TRUE(metadata);
  EXPECT_EQ(metadata->format, PictureFormat::Heif);
  EXPECT_EQ(metadata->segments.exif, options.exif);
  // The pixels are upright by the container: EXIF's orientation is never applied again.
  EXPECT_EQ(metadata->exif.orientation, 1);
  ASSERT_TRUE(metadata->exif.dateTaken);
  EXPECT_EQ(*metadata->exif.dateTaken, (ExifDateTime{2024, 5, 1, 13, 5, 9}));
  // The length is given because the identifier ends with a null byte that belongs to it: 28
  // characters and the null make 29. Without the length the string would stop before the null and
  // the comparison would fail. The file itself holds just the packet; the reader puts the
  // identifier in front, as in a JPEG segment.
  const std::string xmpId("http://ns.adobe.com/xap/1.0/\0", 29);
  EXPECT_EQ(std::string(metadata->segments.xmp.begin(), metadata->segments.xmp.end()), xmpId + packet);
  EXPECT_EQ(metadata->segments.icc, IccProfileSegments(options.icc));
  EXPECT_TRUE(metadata->warnings.empty());
}

// sRGB red as the profile's device values: Display P3's are about 234, 51, 35.
std::vector<int> SrgbRedIn(const std::vector<std::uint8_t>& profile) {
  // A profile that cannot be opened gives an empty vector, so callers check for three values
  // before they index. If only the transform fails, the result is 0, 0, 0, which is far from any
  // expected red.
  cmsHPROFILE target = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  if (target == nullptr) return {};
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM transform =
      cmsCreateTransform(srgb, TYPE_RGB_8, target, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  std::uint8_t in[3] = {255, 0, 0};
  std::uint8_t out[3] = {};
  if (transform != nullptr) cmsDoTransform(transform, in, out, 1);
  if (transform != nullptr) cmsDeleteTransform(transform);
  cmsCloseProfile(srgb);
  cmsCloseProfile(target);
  return {out[0], out[1], out[2]};
}

TEST_F(HeifReaderTest, AnNclxDisplayP3BecomesAnEquivalentIccProfileAndSrgbNone) {
  const std::string p3 = folder / "p3.heic";
  test::TestHeifOptions options;
  options.displayP3Nclx = true;
  ASSERT_TRUE(test::WriteTestHeif(p3, 160, 120, test::GradientPixel, options));
  const std::optional<PictureMetadata> metadata = ReadPictureMetadata(p3);
  ASSERT_TRUE(metadata);
  ASSERT_FALSE(metadata->segments.icc.empty());
  std::vector<std::uint8_t> profile;
  for (const std::vector<std::uint8_t>& segment : metadata->segments.icc) {
    // A JPEG ICC segment starts with 14 bytes that are not profile data: a 12-byte identifier, the
    // segment's number and the count of segments. Dropping them and joining the rest in order
    // gives back the profile, provided that the segments come in order.
    profile.insert(profile.end(), segment.begin() + 14, segment.end());
  }
  const std::vector<int> red = SrgbRedIn(profile);
  ASSERT_EQ(red.size(), 3u);
  // The profile is judged by the colour it produces, not by its bytes, so it may be built
  // differently as long as sRGB red lands within a few levels of these values.
  EXPECT_NEAR(red[0], 234, 3);
  EXPECT_NEAR(red[1], 51, 4);
  EXPECT_NEAR(red[2], 35, 4);

  // libheif's encoder describes an image without a profile as sRGB: nothing to carry.
  const std::string plain = folder / "plain.heic";
  ASSERT_TRUE(test::WriteTestHeif(plain, 160, 120, test::GradientPixel));
  const std::optional<PictureMetadata> none = ReadPictureMetadata(plain);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->segments.icc.empty());
  EXPECT_TRUE(none->segments.exif.empty());
  EXPECT_FALSE(none->exif.dateTaken);
}

TEST(NclxProfileTest, OnlyDescriptionsOtherThanSrgbGetAProfileAndOnlyThoseAnIccCurveCanGive) {
  // Only the two codes, primaries and curve, are given, so the answer must not depend on
  // chromaticities. The pair 2, 2 means unspecified and counts as sRGB.
  EXPECT_TRUE(IsSrgbNclx({1, 13}));
  EXPECT_TRUE(IsSrgbNclx({2, 2}));
  EXPECT_FALSE(IsSrgbNclx({12, 13}));
  EXPECT_FALSE(IsSrgbNclx({1, 8}));
  // An empty result stands for no profile. Here the chromaticities are valid, so it is empty
  // because the description is sRGB; the next call changes only the curve and does get a profile.
  EXPECT_TRUE(MakeIccProfileForNclx({1, 13, 0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f, 0.329f}).empty());
  // BT.709's primaries with a linear curve: a profile; PQ (16) has no ICC curve.
  EXPECT_FALSE(MakeIccProfileForNclx({1, 8, 0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f, 0.329f}).empty());
  EXPECT_TRUE(MakeIccProfileForNclx({9, 16, 0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.329f}).empty());
  // Chromaticities that describe no colours.
  EXPECT_TRUE(MakeIccProfileForNclx({12, 1, 0, 0, 0, 0, 0, 0, 0, 0}).empty());
}

TEST_F(HeifReaderTest, ThePreviewTakesAThumbnailThatFillsItElseThePrimaryImage) {
  struct Case {
    int thumbnailBox;
    int width;  // decoded
    int height;
  };
  // A 640 by 480 picture fitted into a box of 400 gives 400 by 300, which covers the preview's 320
  // by 240 and is taken. A box of 200 gives 200 by 150, too small, so the primary image is
  // decoded; with 0 the primary image is expected too.
  for (const Case& c : {Case{400, 400, 300}, Case{200, 640, 480}, Case{0, 640, 480}}) {
    SCOPED_TRACE(c.thumbnailBox);
    const std::string path = folder / ("thumb-" + std::to_string(c.thumbnailBox) + ".heic");
    test::TestHeifOptions options;
    options.thumbnailBox = c.thumbnailBox;
    ASSERT_TRUE(test::WriteTestHeif(path, 640, 480, test::GradientPixel, options));
    ASSERT_EQ(ReadPictureFile(path, picture, PreviewOptions(), window), PictureReadResult::Loaded);
    EXPECT_EQ(picture.width(), c.width);
    EXPECT_EQ(picture.height(), c.height);
    // The conversion's decode is always the primary image.
    ASSERT_EQ(ReadPictureFile(path, picture, {}, window), PictureReadResult::Loaded);
    EXPECT_EQ(picture.width(), 640);
  }
}

TEST_F(HeifReaderTest, ThePreviewsDecoderGivesTheSamplesOfLibheifsOwn) {
  struct Case {
    const char* name;
    int width;
    int height;
    int bitDepth;
    int orientation;
    bool displayP3;
    bool lossless;
  };
  // No thumbnail is asked for in these cases, because the reference is the primary image and the
  // preview would otherwise be free to return the smaller one.
  for (const Case& c : {Case{"landscape", 320, 240, 8, 1, false, false},
                        Case{"ten-bit", 320, 240, 10, 1, false, false},
                        Case{"odd-turned", 201, 133, 8, 6, false, false},
                        Case{"display-p3", 640, 480, 8, 1, true, false},
                        Case{"lossless", 96, 64, 8, 1, false, true}}) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / (std::string(c.name) + ".heic");
    test::TestHeifOptions options;
    options.bitDepth = c.bitDepth;
    options.orientation = c.orientation;
    options.displayP3Nclx = c.displayP3;
    options.lossless = c.lossless;
    ASSERT_TRUE(test::WriteTestHeif(path, c.width, c.height, test::GradientPixel, options));
    // The comparison is exact, so the samples, their conversion to RGB and the turn must all agree
    // to the last bit, for 10 bits as well.
    ExpectSameAsLibheif(path, PreviewOptions());
  }
}

TEST_F(HeifReaderTest, APictureOverTheCapacityIsRefusedBeforeItIsDecoded) {
  // This capacity replaces the fixture's: 30,000 pixels. The small picture needs 3072, the large
  // one 202 times 150, which is 30,300 and so only just too many.
  ASSERT_TRUE(picture.Allocate(200 * 150));
  const std::string small = folder / "small.heic";
  ASSERT_TRUE(test::WriteTestHeif(small, 64, 48, test::GradientPixel));
  ASSERT_EQ(ReadPictureFile(small, picture, {}, window), PictureReadResult::Loaded);
  // The small picture is loaded first so that there is something to lose: a refused read must
  // leave both the pixels and the size as they were.
  const std::vector<std::uint8_t> before = Bytes(picture);

  const std::string large = folder / "large.heic";
  ASSERT_TRUE(test::WriteTestHeif(large, 202, 150, test::GradientPixel));
  PictureReadInfo info;
  // Too large is a result apart from damaged: it comes with the stored size for the caller and
  // without a message in the window.
  EXPECT_EQ(ReadPictureFile(large, picture, {}, window, &info), PictureReadResult::TooLarge);
  EXPECT_EQ(info.storedWidth, 202);
  EXPECT_EQ(info.storedHeight, 150);
  EXPECT_EQ(picture.width(), 64);
  EXPECT_EQ(Bytes(picture), before);
  EXPECT_TRUE(window.messages.empty());
}

// A panorama of 6:1 is no hostile canvas: it decodes within its capacity.
TEST_F(HeifReaderTest, APanoramaWithinTheCapacityIsDecoded) {
  // The capacity is exactly the 60,000 pixels of the picture, so the limit itself must still be
  // accepted.
  ASSERT_TRUE(picture.Allocate(600 * 100));
  const std::string path = folder / "panorama.heic";
  ASSERT_TRUE(test::WriteTestHeif(path, 600, 100, test::GradientPixel));
  ExpectSameAsLibheif(path);
}

// Files the fuzzer found: each read whole, without a leak (the sanitizer pass checks that).
TEST_F(HeifReaderTest, TheFilesTheFuzzerFoundAreReadCleanly) {
  const std::string path = std::string(KOB_TEST_DATA) + "/heif/nclx_refused_by_libheif.heic";
  PictureMetadata metadata;
  ASSERT_EQ(ReadPictureFile(path, picture, {}, window, nullptr, &metadata), PictureReadResult::Loaded);
  EXPECT_EQ(picture.width(), 48);
  EXPECT_EQ(picture.height(), 64);
  EXPECT_TRUE(metadata.segments.icc.empty());
  EXPECT_TRUE(ReadPictureMetadata(path));
}

// An image far longer than it is wide, as a grid's or an overlay's canvas would be made huge.
TEST_F(HeifReaderTest, AnImageSixteenTimesLongerThanWideIsRefused) {
  // The capacity fits the strip exactly, so the refusal cannot come from its size. 1100 by 64 is a
  // ratio of about 17, over the limit of 16, and the result is Damaged, not TooLarge.
  ASSERT_TRUE(picture.Allocate(1100 * 64));
  const std::string path = folder / "strip.heic";
  ASSERT_TRUE(test::WriteTestHeif(path, 1100, 64, test::GradientPixel));
  EXPECT_EQ(ReadPictureFile(path, picture, {}, window), PictureReadResult::Damaged);
  EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(path)});
}

// The offset of the first box of this type in a HEIF file's bytes (its size field), or npos.
std::size_t FindBox(const std::vector<std::uint8_t>& bytes, const char* type) {
  // The bytes are searched for the four letters without following the nesting, so boxes inside
  // others are found too, and so are letters that are no box type at all. The search starts at 4
  // because the size field comes before the type, which also keeps i - 4 from going below zero.
  // The damage functions below use the result unchecked, so the file they get must contain the
  // type.
  for (std::size_t i = 4; i + 4 <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, type, 4) == 0) return i - 4;
  }
  return std::string::npos;
}

// Bytes are overwritten in place and the vector never grows, so the whole field must already
// exist. 65535 in 4 bytes becomes 00 00 FF FF.
void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
  }
}

struct DamageCase {
  const char* name;
  // The bytes are passed by value, so each damage works on its own copy and the good file can
  // serve all cases.
  std::vector<std::uint8_t> (*damage)(std::vector<std::uint8_t>);
  // The structure is whole, only the image is not: its metadata is still read for the scan.
  bool metadataRead = false;
};

std::vector<std::uint8_t> NotHeif(std::vector<std::uint8_t>) {
  const std::string text = "not a picture at all, only words named as one";
  return {text.begin(), text.end()};
}
std::vector<std::uint8_t> Empty(std::vector<std::uint8_t>) { return {}; }
std::vector<std::uint8_t> OnlyTheFileType(std::vector<std::uint8_t> bytes) {
  // The cut is made right before the meta box, so what comes ahead of it stays whole and the
  // description of the items is gone.
  bytes.resize(FindBox(bytes, "meta"));
  return bytes;
}
std::vector<std::uint8_t> CutInTheImageData(std::vector<std::uint8_t> bytes) {
  // Size and type take 8 of the 40 bytes, so 32 bytes of image data remain and the places noted
  // for the items reach past the end of the file.
  bytes.resize(FindBox(bytes, "mdat") + 40);
  return bytes;
}
std::vector<std::uint8_t> HugeIspe(std::vector<std::uint8_t> bytes) {
  // After size, type, and version with flags, 4 bytes each, the width is at 12 and the height at
  // 16. The two values multiply to 4,294,836,225 pixels, more than a signed 32-bit number can
  // hold.
  const std::size_t at = FindBox(bytes, "ispe");
  PutBigEndian(bytes, at + 12, 65535, 4);
  PutBigEndian(bytes, at + 16, 65535, 4);
  return bytes;
}
std::vector<std::uint8_t> MissingPrimaryItem(std::vector<std::uint8_t> bytes) {
  // The item number follows the 12 bytes of size, type, and version with flags. It is written as 2
  // bytes, and the case works only as long as no item has the number 0x7777.
  PutBigEndian(bytes, FindBox(bytes, "pitm") + 12, 0x7777, 2);
  return bytes;
}
std::vector<std::uint8_t> GridWithoutTiles(std::vector<std::uint8_t> bytes) {
  // The primary item becomes a grid: its data then says how many tiles, and none is there.
  const std::size_t at = FindBox(bytes, "hvc1");
  // The letters found are an item's type, not the start of a box; FindBox returns the place 4
  // bytes before them, so adding 4 hits the letters themselves. The new name is just as long, so
  // no size or offset in the file changes.
  std::memcpy(bytes.data() + at + 4, "grid", 4);
  return bytes;
}
std::vector<std::uint8_t> DecoderConfigurationDamaged(std::vector<std::uint8_t> bytes) {
  const std::size_t at = FindBox(bytes, "hvcC");
  // The 8 bytes of size and type are kept, so the box is still found, and up to 52 bytes after
  // them are overwritten.
  for (std::size_t i = at + 8; i < at + 60 && i < bytes.size(); ++i) bytes[i] = 0xFF;
  return bytes;
}
std::vector<std::uint8_t> ImageDataDamaged(std::vector<std::uint8_t> bytes) {
  const std::size_t at = FindBox(bytes, "mdat");
  // The header stays, so the file's structure still fits and only the content is wrong. The
  // pattern is the same on each run: it depends on the position alone, and as 131 is odd it goes
  // through all 256 byte values before it repeats.
  for (std::size_t i = at + 8; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131);
  return bytes;
}

TEST_F(HeifReaderTest, DamagedAndHostileFilesAreRefusedWithTheirNameAndLeaveNothingHalfShown) {
  const std::vector<std::uint8_t> good = test::EncodeTestHeif(320, 240, test::GradientPixel);
  ASSERT_FALSE(good.empty());
  for (const DamageCase& c : {DamageCase{"not-heif", NotHeif}, DamageCase{"empty", Empty},
                              DamageCase{"only-ftyp", OnlyTheFileType},
                              DamageCase{"cut-in-mdat", CutInTheImageData},
                              DamageCase{"ispe-65535", HugeIspe},
                              DamageCase{"no-primary-item", MissingPrimaryItem},
                              DamageCase{"grid-without-tiles", GridWithoutTiles, true},
                              DamageCase{"hvcC-damaged", DecoderConfigurationDamaged},
                              DamageCase{"mdat-damaged", ImageDataDamaged, true}}) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / (std::string(c.name) + ".heic");
    ASSERT_TRUE(test::WriteBytes(path, c.damage(good)));
    // The conversion's decode, and the preview's through its own decoder.
    for (const PictureReadOptions& options : {PictureReadOptions{}, PreviewOptions()}) {
      SCOPED_TRACE(options.fast ? "preview" : "conversion");
      // The window keeps its messages between rounds, and the check below expects exactly one.
      window.messages.clear();
      const PictureReadResult result = ReadPictureFile(path, picture, options, window);
      EXPECT_EQ(result, PictureReadResult::Damaged);
      EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(path)});
      EXPECT_EQ(window.pointer, PointerShape::Arrow);
      // This opens the file anew and does not depend on the read options, so the same answer is
      // expected in both rounds.
      EXPECT_EQ(ReadPictureMetadata(path).has_value(), c.metadataRead);
    }
  }
  // A file that is not there, a folder and a named pipe named as a picture, with the system's
  // reason for the callers that say it, as a JPEG's.
  const std::string pipe = folder / "pipe.heic";
  // A pipe without a writer blocks a plain open for reading, so a reader that did not guard
  // against it would hang here instead of failing.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string subfolder = folder / "folder.heic";
  ASSERT_TRUE(std::filesystem::create_directory(subfolder));
  // The pipe's reason is 0: it is refused for what it is, with no system error to pass on.
  const struct {
    std::string path;
    int reason;
  } unopened[] = {{folder / "missing.heic", ENOENT}, {subfolder, EISDIR}, {pipe, 0}};
  for (const auto& c : unopened) {
    SCOPED_TRACE(c.path);
    window.messages.clear();
    PictureReadInfo info;
    // The start value is one that no case expects, so the pipe's 0 must really have been written
    // by the reader.
    info.openError = -1;
    EXPECT_EQ(ReadPictureFile(c.path, picture, {}, window, &info), PictureReadResult::OpenFailed);
    // A missing file has no bytes to tell the format by; the format expected is the one its name's
    // ending suggests.
    EXPECT_EQ(info.format, PictureFormat::Heif);
    EXPECT_EQ(info.openError, c.reason);
    EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(c.path)});
  }
}

}  // namespace
}  // namespace kob
