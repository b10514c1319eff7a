// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// Phone pictures in HEIC, made by libheif's own encoder: listed with the JPEG pictures, and
// converted to the very bytes that libheif's decode followed by the same steps gives.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch/conversion.h"
#include "batch/source_list.h"
#include "picture/colour.h"
#include "picture/icc_profile.h"
#include "picture/jpeg_writer.h"
#include "picture/nclx_profile.h"
#include "platform/file_system.h"
#include "tests/batch/batch_test_support.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/heif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace tag = test::tiff_tag;

// Room for 1,920,000 pixels in each set of buffers. The largest picture made here, 1280 x 960,
// needs 1,228,800.
constexpr std::int32_t kMaxPixel = 1600 * 1200;

// Discards the progress reports that the preparation and the ladder make, as no test here looks at
// them.
class NoProgress final : public ProgressBar {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
};

// The EXIF block of a phone picture stored as 640 x 480. The stated size is deliberately that of
// the stored picture, so a test that reduces it can see whether the fields were rewritten.
Bytes PhoneExif(std::uint16_t orientation) {
  test::ExifBlockContent content;
  content.ifd0 = {test::AsciiField(tag::kMake, "KOB Phone"),
                  test::ShortField(content.order, tag::kOrientation, orientation)};
  content.exif = {test::AsciiField(tag::kDateTimeOriginal, "2026:07:14 09:08:07"),
                  test::LongField(content.order, tag::kPixelXDimension, 640),
                  test::LongField(content.order, tag::kPixelYDimension, 480)};
  return test::MakeExifBlock(content);
}

// Runs the program's two steps, Prepare and then Write, on one set of buffers and the reference
// conversion on another. Write takes its pixels from the buffers that Prepare filled, so each
// Write must follow its own Prepare with no other Prepare between them.
class HeifPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(buffers.Allocate(kMaxPixel));
    ASSERT_TRUE(reference.Allocate(kMaxPixel));
  }

  // Gives no value when the picture is refused; the reason is then in messages and, for a picture
  // that is too large, in refusal.
  std::optional<PreparedPicture> Prepare(const std::string& path, const PrepareOptions& options) {
    return PreparePicture(path, date, options, buffers, messages, progress, {}, &refusal);
  }
  WriteResult Write(const PreparedPicture& prepared, const std::string& path,
                    const WriteOptions& options) {
    return WritePicture(prepared, path, options, buffers, files, messages, {});
  }

  // libheif's decode of source, then the conversion's steps by hand: gamma, the antialiasing step
  // to 1024 for a wider picture, the ladder, saturation, the encode.
  void WriteByHand(const std::string& source, const PrepareOptions& prepare,
                   const WriteOptions& write, const std::string& output) {
    const std::optional<test::DecodedHeif> decoded = test::DecodeHeifForTest(source);
    ASSERT_TRUE(decoded);
    PictureBuffer& picture = reference.sourcePicture;
    PictureBuffer& out = reference.outputPicture;
    test::CopyToPicture(*decoded, picture);
    // Gamma comes before any reduction. It is not linear, so applying it to already averaged
    // pixels would give other bytes.
    if (prepare.doGamma) {
      ApplyGammaToPicture(picture, BuildGammaTables(prepare.gammaRed, prepare.gammaGreen,
                                                    prepare.gammaBlue));
    }
    // Kept before the antialiasing step, which replaces the picture by its reduced form. The
    // ladder is still given this first size, so that the final size does not come from an already
    // rounded one.
    const PictureSize upright{picture.width(), picture.height()};
    PictureSize size = upright;
    // A target equal to or above the long side leaves the size alone, as pictures are not
    // enlarged.
    if (prepare.doResize && prepare.targetWidth < LongSide(upright)) {
      if (LongSide(upright) > kLadderSourceWidth) {
        // For 1280 x 960 and a target of 800 this makes 1024 x 768, and the ladder then goes on to
        // 800 x 600. A target above 1024 would be reached here in one step.
        ASSERT_TRUE(reference.scaler.ReduceAntialiased(
            picture, FittedSize(upright, std::max(prepare.targetWidth, kLadderSourceWidth))));
      }
      size = reference.scaler.ReduceToWidth(picture, out, prepare.targetWidth, progress, upright);
    } else {
      // Rows lie without padding, three bytes to a pixel, so one copy of width x height x 3 bytes
      // takes the whole picture.
      std::memcpy(out.pixels(), picture.pixels(),
                  static_cast<std::size_t>(picture.width()) * picture.height() * 3);
    }
    // The copy above brings pixels but no header, so the size and the 24 bits are set here, before
    // the encoder is handed the header.
    InitPictureHeader(out.header, size.width, size.height, 24);
    // Saturation works on the reduced pixels, and its factor is parsed from the same text that
    // goes into the comment.
    if (write.doSaido) ApplySaturationToPicture(out, ParseListDouble(write.texts.saturation));
    ASSERT_TRUE(WriteJpegFile(output, ParseLeadingInt(write.texts.quality), out.header,
                              out.pixels(), MakeComment(date, write.texts), messages));
  }

  test::TempFolder folder;
  WorkBuffers buffers;
  // Separate from buffers, so the reference conversion can neither use nor overwrite what Prepare
  // left there.
  WorkBuffers reference;
  test::RecordingWindowSystem messages;
  NoProgress progress;
  LinuxFileSystem files;
  // Passed in by the tests rather than read from the file. It ends up in the JPEG comment, so both
  // conversions must use the same one for their bytes to match.
  PictureDate date{26, 7, 14, 9, 8, 7};
  PrepareRefusal refusal;
};

// One conversion: the picture to make and the options to switch on. Width and height are those
// before the container's orientation is applied.
struct StepsCase {
  const char* name;
  int width;
  int height;
  int orientation;  // the container's
  int bitDepth;
  bool gamma;
  bool saturation;
  int targetWidth;  // 0: no reduction
};

TEST_F(HeifPictureTest, TheConversionWritesTheBytesOfLibheifsDecodeFollowedByTheSameSteps) {
  // The rows cover the different paths. The portrait becomes 480 x 640 upright and is reduced to
  // 240 x 320; the mirrored and ten-bit pictures keep their size and take the plain copy; the 1280
  // x 960 one alone needs the antialiasing step before the ladder.
  for (const StepsCase& c : {StepsCase{"landscape", 640, 480, 1, 8, true, true, 320},
                             StepsCase{"portrait-by-irot", 640, 480, 6, 8, true, false, 320},
                             StepsCase{"mirrored", 640, 480, 2, 8, false, true, 0},
                             StepsCase{"ten-bit", 320, 240, 1, 10, true, true, 0},
                             StepsCase{"wider-than-1024", 1280, 960, 1, 8, true, true, 800}}) {
    SCOPED_TRACE(c.name);
    const std::string source = folder / (std::string(c.name) + ".HEIC");
    test::TestHeifOptions heif;
    heif.orientation = c.orientation;
    heif.bitDepth = c.bitDepth;
    ASSERT_TRUE(test::WriteTestHeif(source, c.width, c.height, test::GradientPixel, heif));
    PrepareOptions prepare;
    prepare.doGamma = c.gamma;
    // These numbers change the pixels, while the texts set below go into the comment, so the two
    // sets must state the same values.
    prepare.gammaRed = 1.2;
    prepare.gammaGreen = 0.9;
    prepare.gammaBlue = 1.4;
    prepare.doResize = c.targetWidth > 0;
    prepare.targetWidth = c.targetWidth;
    prepare.autoRotate = true;  // a HEIF is upright by its container whatever this says
    WriteOptions write;
    write.doGamma = c.gamma;
    write.doSaido = c.saturation;
    // Set even where gamma is off: the texts go into the comment as given, and the reference
    // writes the same ones.
    write.texts.red = "1.20";
    write.texts.green = "0.90";
    write.texts.blue = "1.40";
    write.texts.saturation = c.saturation ? "1.30" : "1.00";
    const std::optional<PreparedPicture> prepared = Prepare(source, prepare);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->format, PictureFormat::Heif);
    const std::string output = folder / (std::string(c.name) + ".jpg");
    ASSERT_EQ(Write(*prepared, output, write), WriteResult::Converted);
    const std::string byHand = folder / (std::string(c.name) + "-by-hand.jpg");
    WriteByHand(source, prepare, write, byHand);
    // Whole files are compared, so the comment and the encoder's settings must agree as well as
    // the pixels.
    EXPECT_EQ(test::ReadBytes(output), test::ReadBytes(byHand));
    EXPECT_TRUE(messages.messages.empty());
  }
}

// A JPEG with nothing to change can be copied byte for byte, but a HEIC has to be encoded to
// become a JPEG. The default options name quality 75 in their texts, and the output must still be
// of quality 95.
TEST_F(HeifPictureTest, WithNoOptionOnAHeicIsWrittenAsAJpegOfQuality95NeverCopied) {
  const std::string source = folder / "IMG_0001.HEIC";
  ASSERT_TRUE(test::WriteTestHeif(source, 320, 240, test::GradientPixel));
  PrepareOptions prepare;
  prepare.willReencode = false;  // what the drivers ask for when no option is on
  const std::optional<PreparedPicture> prepared = Prepare(source, prepare);
  ASSERT_TRUE(prepared);
  const std::string output = folder / "out.jpg";
  ASSERT_EQ(Write(*prepared, output, WriteOptions{}), WriteResult::Converted);
  // The reference gets 95 through its text, which sets both the encoder's quality and the Q= in
  // its comment.
  WriteOptions at95;
  at95.texts.quality = "95";
  const std::string byHand = folder / "by-hand.jpg";
  WriteByHand(source, prepare, at95, byHand);
  const Bytes written = test::ReadBytes(output);
  EXPECT_EQ(written, test::ReadBytes(byHand));
  const std::optional<std::string> comment = test::JpegComment(written);
  ASSERT_TRUE(comment);
  // The comment has to state the quality really used, not the list's default of 75.
  EXPECT_NE(comment->find("Q=95"), std::string::npos) << *comment;
}

// What exiftool reads in a file, tag by tag ("-s -s -s" values of the named tags).
std::map<std::string, std::string> ExifTool(const std::string& path,
                                            const std::vector<std::string>& tags) {
  // With -n the values stay numbers, so an upright Orientation reads "1" and not a phrase; -S
  // prints each tag as its name, a colon, a blank and the value.
  std::string command = "exiftool -n -S";
  for (const std::string& t : tags) command += " -" + t;
  // The path stands in single quotes for the shell, so it must not contain one itself. Warnings
  // are dropped to keep them out of the parsed lines.
  command += " '" + path + "' 2>/dev/null";
  std::map<std::string, std::string> values;
  // If the command cannot be started the map stays empty, and a caller's at() then throws and
  // fails its test.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
      std::string text(line.data());
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      // Only the first colon followed by a blank separates name and value. In "DateTimeOriginal:
      // 2026:07:14 09:08:07" the later colons therefore stay in the value.
      const std::size_t colon = text.find(": ");
      if (colon != std::string::npos) values[text.substr(0, colon)] = text.substr(colon + 2);
    }
    pclose(pipe);
  }
  return values;
}

TEST_F(HeifPictureTest, KeepExifCarriesTheExifUprightAtTheNewSizeTheXmpAndTheIccProfile) {
  // The file is read back by a separate program, so an error shared by the project's own writer
  // and reader would not go unseen. Without that program the test is skipped, not failed.
  if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool is missing";
  const std::string source = folder / "IMG_0002.HEIC";
  test::TestHeifOptions heif;
  heif.orientation = 6;  // the phone held upright: stored sideways, turned by irot
  // The EXIF repeats the container's turn. Since the decoded pixels are already upright, carrying
  // this 6 over unchanged would make a viewer turn the picture a second time.
  heif.exif = PhoneExif(6);
  // A minimal XMP packet with a single property, whose value is looked for in the output.
  const std::string packet =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
      "22-rdf-syntax-ns#\"><rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
      "xmp:Rating=\"4\"/></rdf:RDF></x:xmpmeta>";
  heif.xmp.assign(packet.begin(), packet.end());
  heif.icc = MakeIccProfileForNclx({12, 13, 0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f,
                                    0.3127f, 0.3290f});
  ASSERT_TRUE(test::WriteTestHeif(source, 640, 480, test::GradientPixel, heif));
  PrepareOptions prepare;
  prepare.keepExif = true;
  prepare.doResize = true;
  prepare.targetWidth = 320;
  const std::optional<PreparedPicture> prepared = Prepare(source, prepare);
  ASSERT_TRUE(prepared);
  WriteOptions write;
  write.keepExif = true;
  const std::string output = folder / "out.jpg";
  ASSERT_EQ(Write(*prepared, output, write), WriteResult::Converted);

  // 480 x 640 upright, fitted into the frame's long side of 320, as a portrait JPEG is.
  const std::map<std::string, std::string> tags =
      ExifTool(output, {"Orientation", "ExifImageWidth", "ExifImageHeight", "ImageWidth",
                        "ImageHeight", "DateTimeOriginal", "Make", "Rating", "ProfileDescription",
                        "BlueMatrixColumn"});
  // 1 means that the pixels are to be shown as stored, which fits the 240 x 320 output.
  EXPECT_EQ(tags.at("Orientation"), "1");
  EXPECT_EQ(tags.at("ImageWidth"), "240");
  EXPECT_EQ(tags.at("ImageHeight"), "320");
  // The source's EXIF said 640 x 480, so equality here shows that both fields were rewritten to
  // the output's size.
  EXPECT_EQ(tags.at("ExifImageWidth"), tags.at("ImageWidth"));
  EXPECT_EQ(tags.at("ExifImageHeight"), tags.at("ImageHeight"));
  EXPECT_EQ(tags.at("DateTimeOriginal"), "2026:07:14 09:08:07");
  EXPECT_EQ(tags.at("Make"), "KOB Phone");
  EXPECT_EQ(tags.at("Rating"), "4");
  EXPECT_EQ(tags.at("ProfileDescription"), "RGB from the picture's nclx colour description");
  EXPECT_EQ(prepared->outputWidth, 240);
  EXPECT_EQ(prepared->outputHeight, 320);
}

// The source gives its colours by nclx numbers alone, without an ICC profile. A JPEG reader needs
// a profile, so one is built from the numbers and written with the kept metadata.
TEST_F(HeifPictureTest, AnNclxDisplayP3IsCarriedAsAnEquivalentIccProfile) {
  const std::string source = folder / "IMG_0003.HEIC";
  test::TestHeifOptions heif;
  heif.displayP3Nclx = true;
  ASSERT_TRUE(test::WriteTestHeif(source, 320, 240, test::GradientPixel, heif));
  PrepareOptions prepare;
  prepare.keepExif = true;
  const std::optional<PreparedPicture> prepared = Prepare(source, prepare);
  ASSERT_TRUE(prepared);
  WriteOptions write;
  write.keepExif = true;
  write.doQuality = true;
  const std::string output = folder / "out.jpg";
  ASSERT_EQ(Write(*prepared, output, write), WriteResult::Converted);
  // Built from the numbers that describe the picture's colours, so the output is expected to hold
  // exactly this profile.
  const Bytes profile = MakeIccProfileForNclx({12, 13, 0.680f, 0.320f, 0.265f, 0.690f, 0.150f,
                                               0.060f, 0.3127f, 0.3290f});
  const Bytes written = test::ReadBytes(output);
  const std::vector<Bytes> segments = IccProfileSegments(profile);
  // Checked before segments[0] is used. A profile this small fits in one segment, so a single
  // search for its bytes finds all of it.
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_NE(std::search(written.begin(), written.end(), segments[0].begin(), segments[0].end()),
            written.end());
}

TEST_F(HeifPictureTest, DamagedAndTooLargeHeicPicturesAreRefusedWithTheirMessages) {
  const std::string damaged = folder / "IMG_0004.HEIC";
  Bytes bytes = test::EncodeTestHeif(320, 240, test::GradientPixel);
  // The file is cut in half, so it still begins like a HEIC but lacks the rest of its data.
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(test::WriteBytes(damaged, bytes));
  EXPECT_FALSE(Prepare(damaged, {}));
  EXPECT_EQ(messages.messages,
            std::vector<std::string>{"画像ファイル【" + damaged + "】を読み込めませんでした"});

  // The window system collects messages, so the first refusal's must go before the second is
  // compared.
  messages.messages.clear();
  // Room for 30,000 pixels now. The next picture has 202 x 150 = 30,300, just over the limit, and
  // is otherwise sound.
  ASSERT_TRUE(buffers.Allocate(200 * 150));
  const std::string large = folder / "IMG_0005.HEIC";
  ASSERT_TRUE(test::WriteTestHeif(large, 202, 150, test::GradientPixel));
  EXPECT_FALSE(Prepare(large, {}));
  EXPECT_EQ(messages.messages,
            std::vector<std::string>{"このサイズの画像ファイルはサポートしていません"});
  // Apart from the message, the refusal tells the caller in figures how many pixels the buffers
  // would have to hold.
  EXPECT_TRUE(refusal.tooLarge);
  EXPECT_EQ(refusal.pixelsNeeded, 202 * 150);
}

TEST(HeifListTest, AFolderOfJpegAndHeicPicturesIsListedInOneOrderWithTheirDatesTaken) {
  test::TempFolder folder;
  // An EXIF block with nothing but a date taken, in EXIF's own form with colons between year,
  // month and day.
  const auto exif = [](const char* taken) {
    test::ExifBlockContent content;
    content.exif = {test::AsciiField(tag::kDateTimeOriginal, taken)};
    return test::MakeExifBlock(content);
  };
  test::TestHeifOptions withDate;
  withDate.exif = exif("2025:03:04 05:06:07");
  ASSERT_TRUE(test::WriteTestHeif(folder / "IMG_0002.HEIC", 64, 48, test::GradientPixel, withDate));
  ASSERT_TRUE(test::WriteTestHeif(folder / "img_0004.heif", 64, 48, test::GradientPixel));
  ASSERT_TRUE(test::WriteTestHeif(folder / "IMG_0005.Hif", 64, 48, test::GradientPixel));
  ASSERT_TRUE(test::WriteTestJpeg(folder / "IMG_0001.JPG", 64, 48, test::GradientPixel));
  ASSERT_TRUE(test::WriteTestJpeg(folder / "IMG_0003.jpg", 64, 48, test::GradientPixel));
  // Neither this file, by its extension, nor the folder below, in spite of its extension, may
  // reach the list: seven entries are made and five are listed.
  ASSERT_TRUE(test::WriteBytes(folder / "IMG_0006.png", {1, 2, 3}));
  std::filesystem::create_directory(folder / "IMG_0007.heic");  // a folder is no picture
  // A fixed write time for each picture, so that the later check for changes starts from a known
  // state.
  for (const char* name : {"IMG_0001.JPG", "IMG_0003.jpg", "img_0004.heif", "IMG_0005.Hif"}) {
    test::SetLastWrite(folder / name, 1'700'000'000);
  }
  test::SetLastWrite(folder / "IMG_0002.HEIC", 1'700'000'000);

  SourceList list;
  LinuxFileSystem files;
  test::RecordingWindowSystem window;
  ScanPictures(list, folder.str(), files, window, DateSource::ExifDateTaken);
  ASSERT_EQ(list.count(), 5);
  // The order is by name without regard to case or format. Compared byte by byte, img_0004.heif
  // would come last, as small letters follow capitals.
  const std::vector<std::string> expected = {"IMG_0001.JPG", "IMG_0002.HEIC", "IMG_0003.jpg",
                                             "img_0004.heif", "IMG_0005.Hif"};
  for (int i = 0; i < list.count(); ++i) {
    EXPECT_EQ(list.path(i), FolderWithSeparator(folder.str()) + expected[static_cast<std::size_t>(i)]);
    // The window's lines must stand in the same order as the list, since both are addressed by the
    // same index.
    EXPECT_EQ(window.pictureLines[static_cast<std::size_t>(i)], PictureLine(list.path(i), list.date(i)));
  }
  // Index 1 is IMG_0002.HEIC, the one picture with a date taken. Its year 2025 is held as 25.
  EXPECT_EQ(list.date(1).year, 25);
  EXPECT_EQ(list.date(1).month, 3);
  EXPECT_EQ(list.date(1).second, 7);
  // No EXIF: the file's creation time, as for a JPEG.
  const std::optional<FileTimes> times = files.GetFileTimes(list.path(3));
  ASSERT_TRUE(times);
  // The test cannot choose a creation time, so it expects whatever the file system reports for
  // img_0004.heif.
  EXPECT_EQ(list.date(3).year, ToPictureDate(times->creation.seconds).year);
  EXPECT_EQ(list.date(3).second, ToPictureDate(times->creation.seconds).second);
  EXPECT_TRUE(IsFolderUnchanged(list, folder.str(), files));
  // Moving one file's write time by 100 seconds is enough for the folder to count as changed,
  // though the names and their number stay the same.
  test::SetLastWrite(folder / "IMG_0005.Hif", 1'700'000'100);
  EXPECT_FALSE(IsFolderUnchanged(list, folder.str(), files));
}

}  // namespace
}  // namespace kob
