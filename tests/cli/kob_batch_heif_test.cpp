// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// kob-batch over a phone's folder of HEIC pictures beside JPEG ones, run as a process.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/process.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/heif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/locale_environment.h"
#include "tests/support/temp_folder.h"

namespace kob::test {
namespace {

namespace fs = std::filesystem;

// Splits at each newline. A newline at the end adds no empty entry, so "a\nb\n" gives two lines
// and an empty text gives an empty list; the tests can therefore compare a whole output with an
// exact list.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A directory iterator gives its entries in no fixed order, so the names are sorted before they
// are compared. Hidden names are listed too, which makes a temporary file left behind show up as a
// difference.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Walks the JPEG's segments from just after the two bytes of the start marker and returns the text
// of the first comment segment (marker 0xFE), or nullopt if the picture data begins first. A
// segment's length counts its own two bytes: with length 16 at offset i, the text is the 14 bytes
// from i + 4 up to i + 18, and the next segment starts at i + 18.
std::optional<std::string> Comment(const std::vector<std::uint8_t>& bytes) {
  std::size_t i = 2;
  // Four bytes must remain for the marker and the length. 0xDA starts the scan, after which the
  // bytes are no longer a chain of segments with lengths.
  while (i + 4 <= bytes.size() && bytes[i] == 0xFF && bytes[i + 1] != 0xDA) {
    const std::size_t length = static_cast<std::size_t>(bytes[i + 2] << 8 | bytes[i + 3]);
    if (bytes[i + 1] == 0xFE) {
      return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(i + 4),
                         bytes.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
    }
    i += 2 + length;
  }
  return std::nullopt;
}

// Gives each test its own temporary root with a card folder for the pictures and a home folder for
// the process. Tests place pictures on the card, call Run, and compare the printed lines, the
// messages and the written files.
class KobBatchHeifTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(card);
    fs::create_directories(home + "/.config");
  }
  ProcessResult Run(const std::vector<std::string>& args) const {
    return RunProcess(KOB_BATCH_EXE, args, home);
  }
  // The check is an EXPECT because gtest's fatal ASSERT macros work only in functions returning
  // void, and the path is needed for the lines the tests expect.
  std::string PlaceHeic(const std::string& name, int width, int height,
                        const TestHeifOptions& options = {}) const {
    const std::string path = card + "/" + name;
    EXPECT_TRUE(WriteTestHeif(path, width, height, GradientPixel, options));
    return path;
  }
  std::string PlaceJpeg(const std::string& name, int width, int height) const {
    const std::string path = card + "/" + name;
    EXPECT_TRUE(WriteTestJpeg(path, width, height, GradientPixel));
    return path;
  }

  // Must stay declared before card and home: members are initialised in the order of their
  // declaration, and both paths are built from root.
  TempFolder root;
  const std::string card = root / "card";
  const std::string home = root / "home";
};

TEST_F(KobBatchHeifTest, AFolderMixingJpegAndHeicIsConvertedInListOrderWithTheSameBytesForAnyJobs) {
  const std::string a = PlaceJpeg("IMG_0001.JPG", 640, 480);
  TestHeifOptions turned;
  turned.orientation = 6;
  const std::string b = PlaceHeic("IMG_0002.HEIC", 640, 480, turned);
  const std::string c = PlaceJpeg("img_0003.jpg", 320, 240);
  const std::string d = PlaceHeic("IMG_0004.hif", 320, 240);
  const std::string e = PlaceHeic("IMG_0005.heif", 480, 640);
  // Holds the bytes of the five files from the run with one job, for comparison with those of the
  // run with three.
  std::vector<std::uint8_t> first;
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const std::string out = root / (std::string("out") + jobs);
    const ProcessResult result = Run({"--quiet", "-i", card, "-o", out, "-p", "###", "-g",
                                      "1.2,1,0.9", "-s", "1.3", "-r", "320x240", "-j", jobs});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{a + " -> " + out + "/001.jpg", b + " -> " + out + "/002.jpg",
                                        c + " -> " + out + "/003.jpg", d + " -> " + out + "/004.jpg",
                                        e + " -> " + out + "/005.jpg"}));
    EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"001.jpg", "002.jpg", "003.jpg",
                                                          "004.jpg", "005.jpg"}));
    // The HEIC turned by its container is upright: 480 x 640 fitted into the 320 x 240 frame's
    // long side, as a portrait JPEG is.
    const std::optional<DecodedJpeg> upright = DecodeForTest(out + "/002.jpg");
    // Stops the test here if the file does not decode, since the next lines read through the
    // optional.
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->width, 240);
    EXPECT_EQ(upright->height, 320);
    std::vector<std::uint8_t> all;
    for (const char* name : {"001.jpg", "002.jpg", "003.jpg", "004.jpg", "005.jpg"}) {
      const std::vector<std::uint8_t> bytes = ReadBytes(out + "/" + name);
      all.insert(all.end(), bytes.begin(), bytes.end());
    }
    if (first.empty()) {
      first = all;
    } else {
      EXPECT_EQ(all, first);
    }
  }
}

// With all four conversions switched off a JPEG needs no new encoding, so its output must equal
// its source byte for byte. A HEIC picture has to be encoded as JPEG even then, and the quality it
// got is read back from the comment segment.
TEST_F(KobBatchHeifTest, WithNoOptionTheJpegIsCopiedAndTheHeicWrittenAtQuality95) {
  const std::string jpeg = PlaceJpeg("IMG_0001.JPG", 320, 240);
  PlaceHeic("IMG_0002.HEIC", 320, 240);
  const std::string out = root / "out";
  const ProcessResult result = Run({"--quiet", "-i", card, "-o", out, "-p", "###", "--no-gamma",
                                    "--no-saturation", "--no-size", "--no-quality"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(ReadBytes(out + "/001.jpg"), ReadBytes(jpeg));
  const std::vector<std::uint8_t> written = ReadBytes(out + "/002.jpg");
  // Guards the two index accesses below, which check for the JPEG start marker FF D8.
  ASSERT_GE(written.size(), 2u);
  EXPECT_EQ(written[0], 0xFF);
  EXPECT_EQ(written[1], 0xD8);
  const std::optional<std::string> comment = Comment(written);
  ASSERT_TRUE(comment);
  EXPECT_TRUE(Contains(*comment, "Q=95")) << *comment;
  const std::optional<DecodedJpeg> decoded = DecodeForTest(out + "/002.jpg");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 320);
}

TEST_F(KobBatchHeifTest, TheDateTakenOfAHeicNamesItsFile) {
  ExifBlockContent content;
  content.exif = {AsciiField(tiff_tag::kDateTimeOriginal, "2026:07:14 09:08:07")};
  TestHeifOptions options;
  options.exif = MakeExifBlock(content);
  const std::string picture = PlaceHeic("IMG_0001.HEIC", 320, 240, options);
  const std::string out = root / "out";
  const ProcessResult result =
      Run({"--quiet", "-i", card, "-o", out, "-p", "YYMMDD-###", "--date", "exif"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The date 2026-07-14 of the EXIF block fills YYMMDD as 260714, and ### becomes the number 001.
  EXPECT_EQ(Lines(result.out), std::vector<std::string>{picture + " -> " + out + "/260714-001.jpg"});
}

// A damaged EXIF block, of a JPEG or a HEIC picture: one line naming the picture, with kob-batch's
// prefix, in list order whatever the threads; the picture converts as if it had none.
TEST_F(KobBatchHeifTest, ADamagedExifBlockIsOneLineNamingThePictureInListOrder) {
  ExifBlockContent content;
  content.ifd0 = {ShortField(content.order, tiff_tag::kOrientation, 6)};
  std::vector<std::uint8_t> damaged = MakeExifBlock(content);
  // An EXIF block starts with an 8-byte TIFF header; a directory with one entry adds a 2-byte
  // count and 12 bytes of entry. That needs at least 22 bytes, so 20 cannot hold the orientation
  // entry whole.
  damaged.resize(20);  // IFD0 cut off
  const std::vector<std::uint8_t> jpeg = EncodeTestJpeg(160, 120, GradientPixel);
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    const std::string name = card + "/IMG_000" + std::to_string(i) + (i % 2 == 0 ? ".JPG" : ".HEIC");
    if (i % 2 == 0) {
      // The length 6 is given because the string constructor would otherwise stop at the first of
      // the two NUL bytes that belong to the EXIF identifier.
      ASSERT_TRUE(WriteBytes(name, WithHeadSegments(jpeg, {JpegSegment(0xE1, SegmentPayload(
                                                                            std::string("Exif\0\0", 6), damaged))})));
    } else {
      TestHeifOptions options;
      options.exif = damaged;
      ASSERT_TRUE(WriteTestHeif(name, 160, 120, GradientPixel, options));
    }
    names.push_back(name);
  }
  const ProcessResult result = Run({"--quiet", "-i", card, "-o", root / "out", "-p", "###", "-q",
                                    "90", "--keep-exif", "-j", "4"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> lines = Lines(result.err);
  // One line for each picture and nothing besides; the check also keeps the index into lines
  // within range in the loop below.
  ASSERT_EQ(lines.size(), names.size()) << result.err;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with("kob-batch: " + names[i] + ": EXIF data of the picture ignored: "))
        << lines[i];
  }
  EXPECT_EQ(Lines(result.out).size(), names.size());
}

// One language of the message about an unreadable picture: before and after are the texts on
// either side of the path, so the test can build the whole line.
struct LanguageCase {
  const char* name;
  const char* lang;
  std::string before;
  std::string after;
};

class KobBatchHeifLanguageTest : public KobBatchHeifTest,
                                 public ::testing::WithParamInterface<LanguageCase> {};

// Puts two unreadable files ahead of a good one: a HEIC cut to two thirds of its length, and eight
// bytes of plain text under a .heic name. Both must be named in the language of the case, and the
// run must still convert the third.
TEST_P(KobBatchHeifLanguageTest, ADamagedHeicIsNamedAndCountsAsNotRead) {
  const LocaleEnvironment locale(GetParam().lang);
  std::vector<std::uint8_t> bytes = EncodeTestHeif(320, 240, GradientPixel);
  bytes.resize(bytes.size() * 2 / 3);
  const std::string damaged = card + "/IMG_0001.HEIC";
  ASSERT_TRUE(WriteBytes(damaged, bytes));
  const std::string notHeif = card + "/IMG_0002.heic";
  ASSERT_TRUE(WriteBytes(notHeif, {'n', 'o', 't', ' ', 'H', 'E', 'I', 'F'}));
  const std::string good = PlaceHeic("IMG_0003.HEIC", 320, 240);
  const std::string out = root / "out";
  const ProcessResult result = Run({"--quiet", "-i", card, "-o", out, "-p", "###", "-q", "90"});
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  // The good picture is the third on the card but gets 001, as pictures that cannot be read use up
  // no number.
  EXPECT_EQ(Lines(result.out), std::vector<std::string>{good + " -> " + out + "/001.jpg"});
  for (const std::string& path : {damaged, notHeif}) {
    EXPECT_TRUE(Contains(result.err, GetParam().before + path + GetParam().after + "\n")) << result.err;
    EXPECT_TRUE(Contains(result.err, "kob-batch: not written: " + path)) << result.err;
  }
}

// The last argument names each instance after its language, so that a failure shows the language
// and not an index.
INSTANTIATE_TEST_SUITE_P(
    Locales, KobBatchHeifLanguageTest,
    ::testing::Values(LanguageCase{"English", "en_US.UTF-8", "The picture file \u201c",
                                   "\u201d could not be read"},
                      LanguageCase{"Japanese", "ja_JP.UTF-8", "画像ファイル【", "】を読み込めませんでした"}),
    [](const ::testing::TestParamInfo<LanguageCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kob::test
