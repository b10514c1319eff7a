// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The conversion of pictures from today's cameras and phones: EXIF orientation, kept EXIF, the
// date taken, and pictures far larger than the size ladder was made for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch/conversion.h"
#include "batch/source_list.h"
#include "platform/file_system.h"
#include "platform/progress_bar.h"
#include "tests/batch/batch_test_support.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/exiftool.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Rgb;

// Exercises the conversion end to end on JPEGs the tests make themselves: a helper draws four
// coloured quadrants, puts chosen marker segments in the file's head and saves it in a temporary
// folder. PreparePicture then opens the file under the chosen options, and WritePicture writes the
// result with the same work buffers, so preparing comes before writing. The output is judged by
// decoding it, by walking its head segments or by reading it with exiftool. The date tests run
// ScanPictures and look at the list lines. The fixture holds the buffers, the messages and the
// refusal a test shares between its steps.
constexpr std::int32_t kMaxPixel = 786432;
// The length is given because the identifier ends in two zero bytes: built from the literal alone,
// the string would stop after the four letters.
const std::string kExifId("Exif\0\0", 6);
// 28 characters and the closing zero byte, which belongs to the identifier, make 29.
const std::string kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);
// A packet that needs no change for any picture: kept as it is.
const std::string kPlainXmp =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"3\"/></rdf:RDF></x:xmpmeta>";

// Four quadrants of their own colour, so where each corner went can be seen after a JPEG pass.
Rgb Quadrants(int x, int y, int width, int height) {
  // The answer depends on the halves alone, so a 2 x 2 picture gives the pure corner colours: x =
  // 1, y = 0 is right and not bottom, which is green. The orientation test takes its expected
  // colours that way.
  const bool right = x >= width / 2;
  const bool bottom = y >= height / 2;
  if (!right && !bottom) return {255, 0, 0};
  if (right && !bottom) return {0, 255, 0};
  // Both top quadrants have returned by now, so "not right" means bottom left.
  if (!right) return {0, 0, 255};
  return {255, 255, 255};
}

// Orientation 0 and an empty dateTaken each leave their field out of the block. The pixel
// dimensions are 64 x 48 whatever the size of the picture that carries the block, so a test with a
// 640 x 480 picture can tell rewritten dimensions from copied ones.
Bytes ExifBlock(std::uint16_t orientation, const std::string& dateTaken = {}) {
  test::ExifBlockContent content;
  content.ifd0.push_back(test::AsciiField(test::tiff_tag::kMake, "KOB Camera"));
  if (orientation != 0) {
    content.ifd0.push_back(
        test::ShortField(content.order, test::tiff_tag::kOrientation, orientation));
  }
  if (!dateTaken.empty()) {
    content.exif.push_back(test::AsciiField(test::tiff_tag::kDateTimeOriginal, dateTaken));
  }
  content.exif.push_back(test::LongField(content.order, test::tiff_tag::kPixelXDimension, 64));
  content.exif.push_back(test::LongField(content.order, test::tiff_tag::kPixelYDimension, 48));
  content.thumbnail = test::FakeThumbnail(600);
  return test::MakeExifBlock(content);
}

// A picture file of width x height quadrants with the given head segments after its JFIF one.
void WritePicture(const std::string& path, int width, int height,
                  const std::vector<Bytes>& segments) {
  // High quality and full chroma keep the flat colours close to what was drawn, so that a second
  // JPEG pass in the conversion still leaves them within the tolerance of Near.
  const Bytes jpeg = test::EncodeTestJpeg(
      width, height, [&](int x, int y) { return Quadrants(x, y, width, height); },
      {.quality = 95, .fullChroma = true});
  // ASSERT_TRUE returns from the function on failure, which requires a helper that returns void.
  ASSERT_TRUE(test::WriteBytes(path, test::WithHeadSegments(jpeg, segments)));
}

// An EXIF block travels in an APP1 segment (0xE1) behind its identifier. XMP uses the same marker,
// so it is the identifier that tells the two apart.
Bytes ExifSegment(const Bytes& block) {
  return test::JpegSegment(0xE1, test::SegmentPayload(kExifId, block));
}

// The marker is the second marker byte alone, such as 0xE1 for FF E1. The payload starts after the
// two length bytes and still includes an identifier such as kExifId.
struct Segment {
  int marker;
  Bytes payload;
};

// The marker segments of a file before its first scan.
std::vector<Segment> HeadSegments(const Bytes& file) {
  // The walk starts behind the two bytes of the start-of-image marker and ends at the start of
  // scan (0xDA), since entropy-coded data follows there and no longer has the marker and length
  // layout.
  std::vector<Segment> segments;
  std::size_t i = 2;
  while (i + 4 <= file.size() && file[i] == 0xFF && file[i + 1] != 0xDA) {
    // The length is big-endian and counts its own two bytes but not the marker. A length of 16
    // gives 14 payload bytes, from i + 4 up to i + 18, where the next marker stands. It is taken
    // as stored, so the file has to be well formed.
    const std::size_t length = static_cast<std::size_t>(file[i + 2] << 8 | file[i + 3]);
    segments.push_back({file[i + 1], Bytes(file.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                           file.begin() + static_cast<std::ptrdiff_t>(i + 2 + length))});
    i += 2 + length;
  }
  return segments;
}

// The quadrant colours differ from each other by 255 in at least one channel, so a tolerance below
// 40 absorbs the JPEG loss without letting one quadrant pass for another.
bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.red - b.red) < 40 && std::abs(a.green - b.green) < 40 &&
         std::abs(a.blue - b.blue) < 40;
}

// GoogleTest builds a new fixture object for each test, so buffers, recorded messages and refusal
// start fresh and nothing carries over from one test to the next.
class CameraPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { Reallocate(kMaxPixel); }
  // Assigning the new object frees the old buffers before Allocate asks for memory, so both sets
  // are not held at once. A test that needs another pixel limit calls this before Prepare.
  void Reallocate(std::int32_t maxPixel) {
    buffers = std::make_unique<WorkBuffers>();
    ASSERT_TRUE(buffers->Allocate(maxPixel));
  }

  // The picture gets the fixture's fixed date. When it is refused, the result is empty, the text
  // for the user lands in messages and the sizes behind the refusal in refusal.
  std::optional<PreparedPicture> Prepare(const std::string& path, PrepareOptions options) {
    return PreparePicture(path, date, options, *buffers, messages, progress, {}, &refusal);
  }
  // Needs the buffers that Prepare was given, so no Reallocate may come between the two calls.
  WriteResult Write(const PreparedPicture& prepared, const std::string& path, WriteOptions options) {
    return WritePicture(prepared, path, options, *buffers, files, messages, {});
  }
  // Asking for a quality makes the writer encode the picture again. With default options an
  // unchanged picture is copied byte for byte and the result is Copied instead of Converted, which
  // would leave nothing of the metadata handling to test.
  static WriteOptions Reencode(bool keepExif = false) {
    WriteOptions options;
    options.doQuality = true;
    options.texts.quality = "95";
    options.keepExif = keepExif;
    return options;
  }

  test::TempFolder folder;
  std::unique_ptr<WorkBuffers> buffers;
  test::RecordingWindowSystem messages;
  NoProgress progress;
  LinuxFileSystem files;
  // The year is held in two digits: 24 with the fields after it is 1 May 2024, 13:05:09.
  PictureDate date{24, 5, 1, 13, 5, 9};
  PrepareRefusal refusal;
};

// Where the stored picture's top-left, top-right and bottom-left corners are seen upright, as
// the EXIF standard describes each orientation (0: left or top, 1: right or bottom).
struct OrientationCase {
  int orientation;
  // Each pair is x, then y. The bottom-right corner is not listed because it follows from the
  // other three.
  int topLeft[2];
  int topRight[2];
  int bottomLeft[2];
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OrientationCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const OrientationCase& c, std::ostream* out) {
  *out << "Orientation " << c.orientation;
}

// Orientation 6, for example, has its stored top-left corner at {1, 0}, the upright top right, and
// its stored bottom-left at {0, 0}, the upright top left: a quarter turn clockwise. From 5 on, the
// stored top row becomes a column, so width and height change places.
constexpr OrientationCase kOrientations[] = {
    {1, {0, 0}, {1, 0}, {0, 1}}, {2, {1, 0}, {0, 0}, {1, 1}}, {3, {1, 1}, {0, 1}, {1, 0}},
    {4, {0, 1}, {1, 1}, {0, 0}}, {5, {0, 0}, {0, 1}, {1, 0}}, {6, {1, 0}, {1, 1}, {0, 0}},
    {7, {1, 1}, {1, 0}, {0, 1}}, {8, {0, 1}, {0, 0}, {1, 1}},
};

// Joining the fixture with the parameter interface lets the TEST_P body use Prepare and Write as
// well as GetParam.
class OrientationTest : public CameraPictureTest,
                        public ::testing::WithParamInterface<OrientationCase> {};

// A sideways phone picture comes out upright, its upright height fitting the frame's long side,
// and the corners are where the orientation says.
TEST_P(OrientationTest, TheWrittenPictureIsUpright) {
  const OrientationCase c = GetParam();
  const std::string source = folder / "IMG_0001.jpg";
  WritePicture(source, 640, 480, {ExifSegment(ExifBlock(static_cast<std::uint16_t>(c.orientation)))});
  PrepareOptions options;
  options.autoRotate = true;
  options.doResize = true;
  options.targetWidth = 320;
  const std::optional<PreparedPicture> prepared = Prepare(source, options);
  ASSERT_TRUE(prepared);
  const std::string output = folder / "out.jpg";
  ASSERT_EQ(Write(*prepared, output, Reencode()), WriteResult::Converted);

  // Orientations 5 to 8 exchange the axes, so the output is 240 x 320 for them and 320 x 240 for
  // the rest.
  const bool turned = c.orientation >= 5;
  const std::optional<test::DecodedJpeg> decoded = test::DecodeForTest(output);
  ASSERT_TRUE(decoded);
  // 640 x 480 upright is 4:3 (320 x 240); 480 x 640 goes 400, 320 high and 240 wide.
  EXPECT_EQ(decoded->width, turned ? 240 : 320);
  EXPECT_EQ(decoded->height, turned ? 320 : 240);
  // Turns a corner of the table into a sample point 8 pixels inside the output, clear of the
  // border and far from the middle where the quadrants meet. In a 240 x 320 output, {1, 0} is read
  // at x = 231, y = 8.
  const auto at = [&](const int corner[2]) {
    const int inset = 8;
    return decoded->At(corner[0] != 0 ? decoded->width - 1 - inset : inset,
                       corner[1] != 0 ? decoded->height - 1 - inset : inset);
  };
  // The colour comes from the stored corner, the place from the table. For orientation 6 the red
  // of the stored top left must turn up at the top right.
  EXPECT_TRUE(Near(at(c.topLeft), Quadrants(0, 0, 2, 2)));
  EXPECT_TRUE(Near(at(c.topRight), Quadrants(1, 0, 2, 2)));
  EXPECT_TRUE(Near(at(c.bottomLeft), Quadrants(0, 1, 2, 2)));
  EXPECT_TRUE(messages.messages.empty());
}

// The name generator gives tests such as Orientation6, so a failure names its EXIF value.
// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(EachExifOrientation, OrientationTest, ::testing::ValuesIn(kOrientations),
                         [](const ::testing::TestParamInfo<OrientationCase>& param) {
                           return "Orientation" + std::to_string(param.param.orientation);
                         });

// The file carries orientation 6 and autoRotate keeps its default. The 320 x 240 result shows that
// the tag alone turns nothing; with the option on, the same file gives 240 x 320.
TEST_F(CameraPictureTest, WithoutAutoRotateThePictureStaysAsStored) {
  const std::string source = folder / "IMG_0001.jpg";
  WritePicture(source, 640, 480, {ExifSegment(ExifBlock(6))});
  PrepareOptions options;
  options.doResize = true;
  options.targetWidth = 320;
  const std::optional<PreparedPicture> prepared = Prepare(source, options);
  ASSERT_TRUE(prepared);
  EXPECT_FALSE(prepared->uprighted);
  EXPECT_EQ(prepared->outputWidth, 320);
  EXPECT_EQ(prepared->outputHeight, 240);
}

// Nothing to change: the file is copied as it is, its EXIF and the tag with it.
TEST_F(CameraPictureTest, AByteCopyStaysAByteCopyOfATurnedPicture) {
  const std::string source = folder / "IMG_0001.jpg";
  WritePicture(source, 640, 480, {ExifSegment(ExifBlock(6))});
  PrepareOptions options;
  options.autoRotate = true;
  options.keepExif = true;
  const std::optional<PreparedPicture> prepared = Prepare(source, options);
  ASSERT_TRUE(prepared);
  // Reencode is not used here because its quality setting asks for a new encoding. Even with
  // autoRotate on, the turned picture must not force one: the copied tag still tells a viewer how
  // to turn it.
  WriteOptions write;
  write.keepExif = true;
  const std::string output = folder / "copy.jpg";
  ASSERT_EQ(Write(*prepared, output, write), WriteResult::Copied);
  EXPECT_EQ(test::ReadBytes(output), test::ReadBytes(source));
}

TEST_F(CameraPictureTest, KeptExifFollowsTheCommentAndFitsTheNewPicture) {
  const std::string source = folder / "IMG_0001.jpg";
  const Bytes xmp = test::SegmentPayload(kXmpId, Bytes(kPlainXmp.begin(), kPlainXmp.end()));
  // An RGB profile in two chunks, the second first: one chunk once put together.
  const Bytes profile = test::IccProfileBytes("RGB ", 600);
  // 600 bytes in pieces of 400 make two chunks. They are stored in reverse below, so the reader
  // has to order them by their sequence numbers and not by their place in the file.
  const std::vector<Bytes> chunks = test::IccChunkPayloads(profile, 400);
  WritePicture(source, 640, 480,
               {ExifSegment(ExifBlock(8, "2024:05:01 13:05:09")), test::JpegSegment(0xE1, xmp),
                test::JpegSegment(0xE2, chunks[1]), test::JpegSegment(0xE2, chunks[0])});
  PrepareOptions options;
  options.autoRotate = true;
  options.keepExif = true;
  options.doResize = true;
  options.targetWidth = 160;
  const std::optional<PreparedPicture> prepared = Prepare(source, options);
  ASSERT_TRUE(prepared);
  const std::string output = folder / "out.jpg";
  ASSERT_EQ(Write(*prepared, output, Reencode(true)), WriteResult::Converted);

  const std::vector<Segment> segments = HeadSegments(test::ReadBytes(output));
  ASSERT_GE(segments.size(), 5u);
  EXPECT_EQ(segments[0].marker, 0xE0);  // JFIF
  EXPECT_EQ(segments[1].marker, 0xFE);  // the comment, directly after it
  EXPECT_EQ(segments[2].marker, 0xE1);
  EXPECT_EQ(segments[3].marker, 0xE1);
  // The packet holds nothing that turning or resizing affects, so it must come through byte for
  // byte.
  EXPECT_EQ(segments[3].payload, xmp);
  EXPECT_EQ(segments[4].marker, 0xE2);
  // Chunk 1 of 1 with the whole profile: the writer joins the pieces in the right order and does
  // not pass on the source's split.
  EXPECT_EQ(segments[4].payload, test::IccChunkPayload(1, 1, profile));
  EXPECT_NE(segments[5].marker, 0xE2);

  // The TIFF structure begins after the six identifier bytes, and its offsets count from there, so
  // the identifier is cut off before parsing.
  const Bytes& exif = segments[2].payload;
  ASSERT_EQ(std::string(exif.begin(), exif.begin() + 6), kExifId);
  const std::optional<test::ParsedTiff> tiff = test::ParseTiffForTest(Bytes(exif.begin() + 6, exif.end()));
  ASSERT_TRUE(tiff);
  // An absent tag reads as -1, which no expected value equals, so the check fails with a readable
  // number instead of an exception from at().
  const auto number = [&](const std::map<std::uint16_t, test::TiffField>& ifd, std::uint16_t tag) {
    return ifd.contains(tag) ? static_cast<int>(test::FieldNumber(ifd.at(tag), tiff->order)) : -1;
  };
  // 480 x 640 upright, on the ladder 480, 400, 320, 240, 160 high.
  EXPECT_EQ(number(tiff->ifd0, test::tiff_tag::kOrientation), 1);
  // At 160 high the upright 480 x 640 picture is 480 * 160 / 640 = 120 wide. The source block said
  // 64 x 48, so these numbers can only have been written by the conversion.
  EXPECT_EQ(number(tiff->exif, test::tiff_tag::kPixelXDimension), 120);
  EXPECT_EQ(number(tiff->exif, test::tiff_tag::kPixelYDimension), 160);
  EXPECT_EQ(test::FieldText(tiff->ifd0.at(test::tiff_tag::kMake)), "KOB Camera");
  EXPECT_EQ(test::FieldText(tiff->exif.at(test::tiff_tag::kDateTimeOriginal)),
            "2024:05:01 13:05:09");
  // The source block has a thumbnail of the old picture. Its offset tag must be gone, or a reader
  // would look for an image that no longer belongs to this file.
  EXPECT_FALSE(tiff->ifd1.contains(test::tiff_tag::kJpegInterchangeFormat));
}

TEST_F(CameraPictureTest, WithoutKeepExifTheFileCarriesOnlyTheComment) {
  const std::string source = folder / "IMG_0001.jpg";
  WritePicture(source, 640, 480, {ExifSegment(ExifBlock(1))});
  const std::optional<PreparedPicture> prepared = Prepare(source, PrepareOptions{});
  ASSERT_TRUE(prepared);
  const std::string output = folder / "out.jpg";
  ASSERT_EQ(Write(*prepared, output, Reencode()), WriteResult::Converted);
  const std::vector<Segment> segments = HeadSegments(test::ReadBytes(output));
  for (const Segment& segment : segments) {
    // Allows APP0 with the JFIF header, the comment (0xFE) and the coding tables, but none of APP1
    // to APP15, where EXIF, XMP and ICC data travel.
    EXPECT_TRUE(segment.marker < 0xE1 || segment.marker > 0xEF) << segment.marker;
  }
}

// A damaged EXIF block is no reason to refuse the picture: it converts as if it had none.
TEST_F(CameraPictureTest, ADamagedExifBlockIsIgnored) {
  const std::string source = folder / "IMG_0001.jpg";
  // The intact block asks for a turn, so a picture that is not uprighted shows that the cut block
  // had no effect. keepExif is on as well, so the absence of APP1 in the output comes from the
  // damage and not from the options.
  Bytes block = ExifBlock(6);
  block.resize(20);  // IFD0 cut off
  WritePicture(source, 640, 480, {ExifSegment(block)});
  PrepareOptions options;
  options.autoRotate = true;
  options.keepExif = true;
  const std::optional<PreparedPicture> prepared = Prepare(source, options);
  ASSERT_TRUE(prepared);
  EXPECT_FALSE(prepared->uprighted);
  const std::string output = folder / "out.jpg";
  ASSERT_EQ(Write(*prepared, output, Reencode(true)), WriteResult::Converted);
  for (const Segment& segment : HeadSegments(test::ReadBytes(output))) {
    EXPECT_NE(segment.marker, 0xE1);
  }
  EXPECT_TRUE(messages.messages.empty());
}

// ---- the date taken ----

TEST_F(CameraPictureTest, TheDateTakenNamesThePictureWhenAsked) {
  const std::string taken = folder / "IMG_0001.jpg";
  const std::string plain = folder / "IMG_0002.jpg";
  const std::string invalid = folder / "IMG_0003.jpg";
  WritePicture(taken, 64, 48, {ExifSegment(ExifBlock(1, "2024:05:01 13:05:09"))});
  WritePicture(plain, 64, 48, {});
  // 30 February does not exist: the text has the right form, but its values are no date.
  WritePicture(invalid, 64, 48, {ExifSegment(ExifBlock(1, "2023:02:30 10:00:00"))});

  test::RecordingWindowSystem window;
  SourceList byFile;
  // This scan gives the reference lines. They are copied because the next scan fills the same
  // window again.
  ScanPictures(byFile, folder.str(), files, window, DateSource::FileCreation);
  const std::vector<std::string> fileLines = window.pictureLines;
  SourceList byExif;
  ScanPictures(byExif, folder.str(), files, window, DateSource::ExifDateTaken);
  ASSERT_EQ(byExif.count(), 3);
  ASSERT_EQ(window.pictureLines.size(), 3u);
  const PictureDate& got = byExif.date(0);
  // The year 2024 is kept as 24, the two-digit form that the list line shows.
  EXPECT_EQ((std::vector<int>{got.year, got.month, got.day, got.hour, got.minute, got.second}),
            (std::vector<int>{24, 5, 1, 13, 5, 9}));
  EXPECT_EQ(window.pictureLines[0], " IMG_0001 24/ 5/ 1 13:05:09");
  // The file was created during the test run, so its line cannot show the time written into the
  // EXIF. Without this check, a scan that ignored DateSource could not be told apart for the
  // pictures below.
  EXPECT_NE(fileLines[0], window.pictureLines[0]);
  // Without a valid date taken, the file's creation time as before.
  EXPECT_EQ(window.pictureLines[1], fileLines[1]);
  EXPECT_EQ(window.pictureLines[2], fileLines[2]);
}

// The comment records the whole year the date taken gives, also outside the two-digit rule's
// century (70 to 99 as 19xx); the name keeps its two digits.
TEST_F(CameraPictureTest, TheCommentRecordsTheWholeYearOfTheDateTaken) {
  struct YearCase {
    const char* taken;
    const char* comment;
    const char* line;
  };
  // Under the two-digit rule 69 would be read as 2069 and 75 as 1975. The expected comments
  // therefore come out right only if the full year reaches the writer along with the date, while
  // the list line still shows two digits.
  for (const YearCase& c : {YearCase{"1969:07:20 20:17:40", "1969/ 7/20  20:17:40\r\n",
                                     " IMG_0001 69/ 7/20 20:17:40"},
                            YearCase{"2075:01:02 03:04:05", "2075/ 1/ 2   3:04:05\r\n",
                                     " IMG_0001 75/ 1/ 2  3:04:05"}}) {
    // A folder for each round keeps the scan at one picture: the previous round's source and
    // output are not in it.
    const test::TempFolder card;
    const std::string source = card / "IMG_0001.jpg";
    WritePicture(source, 64, 48, {ExifSegment(ExifBlock(1, c.taken))});
    test::RecordingWindowSystem window;
    SourceList list;
    ScanPictures(list, card.str(), files, window, DateSource::ExifDateTaken);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(window.pictureLines.at(0), c.line);
    // Called directly because Prepare would pass the fixture's fixed date, and the date under test
    // is the one the scan read.
    const std::optional<PreparedPicture> prepared =
        PreparePicture(source, list.date(0), PrepareOptions{}, *buffers, messages, progress, {});
    ASSERT_TRUE(prepared);
    const std::string output = card / "out.jpg";
    ASSERT_EQ(Write(*prepared, output, Reencode()), WriteResult::Converted);
    const std::vector<Segment> segments = HeadSegments(test::ReadBytes(output));
    ASSERT_GE(segments.size(), 2u);
    ASSERT_EQ(segments[1].marker, 0xFE);
    const std::string comment(segments[1].payload.begin(), segments[1].payload.end());
    // Compares the start of the comment alone, so the text after the date line does not matter
    // here.
    EXPECT_EQ(comment.substr(0, std::string(c.comment).size()), c.comment) << c.taken;
  }
}

// ---- the kept metadata, as another reader sees it ----

// A phone's picture, turned by its EXIF, with where it was taken in the EXIF and the XMP, IFD0
// sizes of a strip picture, and an RGB profile in two chunks.
void WritePhonePicture(const std::string& path) {
  test::ExifBlockContent content;
  // A TIFF rational is two 32-bit numbers, numerator and denominator: 72 / 1. The writer takes the
  // block's byte order, since the bytes go into the fields as they are.
  test::TiffWriter dpi(content.order);
  dpi.Long(72);
  dpi.Long(1);
  // With the tags a JPEG's EXIF must have, so that what exiftool finds is KOB's doing.
  content.ifd0 = {test::AsciiField(test::tiff_tag::kMake, "KOB Phone"),
                  test::LongField(content.order, test::tiff_tag::kImageWidth, 480),
                  test::LongField(content.order, test::tiff_tag::kImageLength, 640),
                  test::ShortField(content.order, test::tiff_tag::kOrientation, 6),
                  {0x011A, test::tiff_type::kRational, 1, dpi.bytes()},  // XResolution
                  {0x011B, test::tiff_type::kRational, 1, dpi.bytes()},  // YResolution
                  test::ShortField(content.order, 0x0128, 2),            // ResolutionUnit
                  test::ShortField(content.order, 0x0213, 1)};           // YCbCrPositioning
  content.exif = {test::UndefinedField(0x9000, {'0', '2', '3', '2'}),  // ExifVersion
                  test::AsciiField(test::tiff_tag::kDateTimeOriginal, "2026:12:24 18:30:00"),
                  test::UndefinedField(0x9101, {1, 2, 3, 0}),  // ComponentsConfiguration
                  test::UndefinedField(0xA000, {'0', '1', '0', '0'}),  // FlashpixVersion
                  test::ShortField(content.order, 0xA001, 1),  // ColorSpace: sRGB
                  test::LongField(content.order, test::tiff_tag::kPixelXDimension, 640),
                  test::LongField(content.order, test::tiff_tag::kPixelYDimension, 480)};
  content.gps = test::GpsFields(content.order);
  content.thumbnail = test::FakeThumbnail(600);
  // Each property here has its check in KeptLocationTest: orientation and dimensions are
  // rewritten, the latitude and the city depend on keepLocation, and the note about an extended
  // packet is dropped, as its segments are not carried along.
  const std::string packet =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
      "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
      "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
      "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" tiff:Orientation=\"6\" "
      "exif:PixelXDimension=\"640\" exif:PixelYDimension=\"480\" "
      "exif:GPSLatitude=\"35,41.0N\" photoshop:City=\"Tokyo\" "
      "xmpNote:HasExtendedXMP=\"0123456789ABCDEF0123456789ABCDEF\"/></rdf:RDF></x:xmpmeta>";
  // 900 bytes in pieces of 500 make two chunks, stored in their proper order this time.
  const std::vector<Bytes> icc = test::IccChunkPayloads(test::IccProfileBytes("RGB ", 900), 500);
  WritePicture(path, 640, 480,
               {ExifSegment(test::MakeExifBlock(content)),
                test::JpegSegment(0xE1, test::SegmentPayload(kXmpId, Bytes(packet.begin(),
                                                                           packet.end()))),
                test::JpegSegment(0xE2, icc[0]), test::JpegSegment(0xE2, icc[1])});
}

class KeptLocationTest : public CameraPictureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptLocationTest, ExiftoolFindsTheKeptMetadataValidAndTheLocationOnlyWhenAsked) {
  const bool keepLocation = GetParam();
  const std::string source = folder / "IMG_0001.jpg";
  WritePhonePicture(source);
  PrepareOptions options;
  options.autoRotate = true;
  options.keepExif = true;
  options.doResize = true;
  options.targetWidth = 240;
  const std::optional<PreparedPicture> prepared = Prepare(source, options);
  ASSERT_TRUE(prepared);
  // keepLocation acts within the kept metadata, so keepExif is on in both cases and the location
  // is the one difference between them.
  WriteOptions write = Reencode(true);
  write.keepLocation = keepLocation;
  const std::string output = folder / "out.jpg";
  // Collects what the conversion prints to stderr. The call that reads it also ends the capture,
  // so it has to follow the write.
  testing::internal::CaptureStderr();
  ASSERT_EQ(Write(*prepared, output, write), WriteResult::Converted);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  test::ExiftoolReading read = test::ReadWithExiftool(output);
  EXPECT_TRUE(read.warnings.empty()) << ::testing::PrintToString(read.warnings);
  EXPECT_EQ(read.tags["ExifTool:Validate"], "0 0 0");  // errors, warnings, minor warnings
  EXPECT_EQ(read.tags["IFD0:Make"], "KOB Phone");
  EXPECT_EQ(read.tags["IFD0:Orientation"], "1");
  // The source's IFD0 sizes are 480 x 640. They describe the source's pixel data, so they are
  // removed and not rescaled, unlike the EXIF pixel dimensions below.
  EXPECT_FALSE(read.Has("IFD0:ImageWidth"));
  EXPECT_FALSE(read.Has("IFD0:ImageHeight"));
  EXPECT_FALSE(read.Has("IFD1:ThumbnailImage"));
  EXPECT_EQ(read.tags["ExifIFD:DateTimeOriginal"], "2026:12:24 18:30:00");
  // 480 x 640 upright, fitted into the 240 x 180 frame as 180 x 240: the EXIF and the XMP say
  // the new size.
  const std::string width = std::to_string(prepared->outputWidth);
  const std::string height = std::to_string(prepared->outputHeight);
  // The literal sizes are pinned once, 480 * 240 / 640 = 180 wide, and the checks that follow then
  // compare the file, the EXIF and the XMP with what was prepared.
  EXPECT_EQ(width, "180");
  EXPECT_EQ(height, "240");
  EXPECT_EQ(read.tags["File:ImageWidth"], width);
  EXPECT_EQ(read.tags["File:ImageHeight"], height);
  EXPECT_EQ(read.tags["ExifIFD:ExifImageWidth"], width);
  EXPECT_EQ(read.tags["ExifIFD:ExifImageHeight"], height);
  EXPECT_EQ(read.tags["XMP-tiff:Orientation"], "1");
  EXPECT_EQ(read.tags["XMP-exif:ExifImageWidth"], width);
  EXPECT_EQ(read.tags["XMP-exif:ExifImageHeight"], height);
  EXPECT_FALSE(read.Has("XMP-xmpNote:HasExtendedXMP"));
  EXPECT_EQ(read.tags["ICC-header:ColorSpaceData"], "RGB");
  // The place can be given in three spots: the GPS directory, the XMP latitude and the XMP city.
  // They must stay or go together, since one left behind would still reveal it.
  EXPECT_EQ(read.HasGroup("GPS"), keepLocation);
  EXPECT_EQ(read.Has("XMP-exif:GPSLatitude"), keepLocation);
  EXPECT_EQ(read.Has("XMP-photoshop:City"), keepLocation);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, KeptLocationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "KeepLocation" : "LocationLeftOut";
                         });

// A CMYK or grey profile describes other data than the YCbCr picture written: it is left out,
// with one line, and the rest is carried.
TEST_F(CameraPictureTest, AProfileOfAnotherColourSpaceIsLeftOutWithOneWarning) {
  for (const char* space : {"CMYK", "GRAY"}) {
    const std::string source = folder / (std::string(space) + ".jpg");
    WritePicture(source, 64, 48,
                 {ExifSegment(ExifBlock(1)),
                  test::JpegSegment(0xE2, test::IccChunkPayload(
                                              1, 1, test::IccProfileBytes(space, 400)))});
    PrepareOptions options;
    options.keepExif = true;
    const std::optional<PreparedPicture> prepared = Prepare(source, options);
    ASSERT_TRUE(prepared);
    const std::string output = folder / (std::string(space) + "-out.jpg");
    // The reason goes back to the caller, to be told with the picture's name.
    std::vector<std::string> warnings;
    testing::internal::CaptureStderr();
    // Called directly because the fixture's Write has no argument for the warnings.
    ASSERT_EQ(WritePicture(*prepared, output, Reencode(true), *buffers, files, messages, {},
                           &warnings),
              WriteResult::Converted);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(warnings, std::vector<std::string>{"ICC profile of the picture not carried over: a " +
                                                 std::string(space) + " profile for an RGB picture"});
    int app1 = 0;
    for (const Segment& segment : HeadSegments(test::ReadBytes(output))) {
      EXPECT_NE(segment.marker, 0xE2);
      app1 += segment.marker == 0xE1 ? 1 : 0;
    }
    // The EXIF is still there, once: leaving out the profile must not take the other metadata with
    // it.
    EXPECT_EQ(app1, 1);
  }
}

// ---- large pictures ----

// A 24-megapixel-class picture needs buffers only for its reduced-scale decode when it is
// reduced, and for its full size when it is not.
TEST_F(CameraPictureTest, ALargePictureNeedsMaxPixelOnlyForWhatIsDecoded) {
  const std::string source = folder / "IMG_0001.jpg";
  WritePicture(source, 4000, 3000, {});
  // 1,687,500 pixels are exactly the picture at 3/8 scale, 1500 x 1125. The full 4000 x 3000 needs
  // 12,000,000, so the resized conversion fits and the one at full size does not.
  Reallocate(1500 * 1125);
  PrepareOptions options;
  options.doResize = true;
  options.targetWidth = 800;
  std::optional<PreparedPicture> prepared = Prepare(source, options);
  ASSERT_TRUE(prepared);
  EXPECT_TRUE(prepared->reduced);
  EXPECT_EQ(prepared->outputWidth, 800);
  EXPECT_EQ(prepared->outputHeight, 600);
  EXPECT_FALSE(refusal.tooLarge);

  // Same file and same buffers: the resize option alone decides between success and refusal.
  options.doResize = false;
  EXPECT_FALSE(Prepare(source, options));
  EXPECT_TRUE(refusal.tooLarge);
  EXPECT_EQ(refusal.storedWidth, 4000);
  EXPECT_EQ(refusal.storedHeight, 3000);
  EXPECT_EQ(refusal.pixelsNeeded, 12'000'000);
  // The exact list also shows that the successful first call left no message.
  EXPECT_EQ(messages.messages,
            std::vector<std::string>{"このサイズの画像ファイルはサポートしていません"});
}

// Stored sideways, the scale is chosen for the long side and the ladder starts from 1024 of the
// upright height.
TEST_F(CameraPictureTest, ALargeSidewaysPictureFitsTheFrameUpright) {
  const std::string source = folder / "IMG_0001.jpg";
  WritePicture(source, 4000, 3000, {ExifSegment(ExifBlock(6))});
  // At 3/8 the long side is 1500; 2/8 would give 1000, short of the 1024 the ladder starts from.
  // Turning exchanges the sides but not their product, so the same limit is enough for the upright
  // 1125 x 1500.
  Reallocate(1500 * 1125);
  PrepareOptions options;
  options.autoRotate = true;
  options.doResize = true;
  options.targetWidth = 800;
  const std::optional<PreparedPicture> prepared = Prepare(source, options);
  ASSERT_TRUE(prepared);
  EXPECT_TRUE(prepared->uprighted);
  // 1125 x 1500 upright at 3/8, then 768 x 1024, then 600 x 800.
  EXPECT_EQ(prepared->outputWidth, 600);
  EXPECT_EQ(prepared->outputHeight, 800);
}

}  // namespace
}  // namespace kob
