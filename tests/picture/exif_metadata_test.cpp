// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "picture/exif_metadata.h"
#include "picture/metadata_log.h"
#include "picture/jpeg_reader.h"
#include "picture/jpeg_segments.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"
#include "tests/support/random_bytes.h"

namespace kob {
namespace {

using test::RandomBytes;

using test::AsciiField;
using test::ExifBlockContent;
using test::LongField;
using test::ShortField;
using test::TiffOrder;
using test::TiffWriter;
namespace tag = test::tiff_tag;

// Exercises the reading of orientation and date from an EXIF block, and the making of the EXIF
// that goes with a resized or turned picture, on good, incomplete and damaged blocks. A test
// builds a block, hands it to ReadExifInfo or MakeKeptExif, mostly inside WarningsOf, and compares
// the result together with the warnings. Kept blocks are read back by a separate test parser, so
// an error in writing is not hidden by the same code's reading. The table kHostileBlocks feeds one
// group of tests in both byte orders. The last two tests add threads and random damage.
constexpr std::size_t kLargestTiff = 65527;  // what one APP1 segment holds after "Exif\0\0"
// The two prefixes tell which call gave up: this one belongs to ReadExifInfo, the next to
// MakeKeptExif. Tests compare only the prefix and leave the reason after it open.
constexpr char kIgnoredWarning[] = "EXIF data of the picture ignored: ";
constexpr char kNotCarriedWarning[] = "EXIF data of the picture not carried over: ";

// The names are the two letters that begin a TIFF header in that byte order; they also end the
// names of the parameterised tests.
std::string OrderName(TiffOrder order) { return order == TiffOrder::Intel ? "II" : "MM"; }

// The warnings a call gave its caller on this thread; it writes nothing to the standard error
// stream itself.
std::vector<std::string> WarningsOf(const std::function<void()>& call) {
  // GoogleTest allows one capture of the error stream at a time, so a WarningsOf inside another,
  // or a ReadSilently inside one, would abort the run.
  testing::internal::CaptureStderr();
  std::vector<std::string> lines;
  {
    // The collector has to exist before the call and is gone after this block, so its lines are
    // copied out while it still lives.
    const MetadataWarnings warnings;
    call();
    lines = warnings.lines();
  }
  // Checked after the collector is destroyed, so anything written at its end would be noticed too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than the prefix compares as unequal, so it gives false and needs no length
  // check.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// What a camera writes: make, model, orientation and dates, the pixel size in the Exif IFD and
// a thumbnail in IFD1.
ExifBlockContent CameraContent(TiffOrder order, std::uint16_t orientation = 6) {
  ExifBlockContent content;
  content.order = order;
  // The make has to stay the first entry: the maker note test replaces ifd0[0] to change it.
  content.ifd0 = {AsciiField(tag::kMake, "Canon"), AsciiField(tag::kModel, "Canon EOS R6"),
                  ShortField(order, tag::kOrientation, orientation),
                  AsciiField(tag::kDateTime, "2024:05:03 08:00:00")};
  // The three dates differ from each other, so a test can tell which field was read. The width is
  // stored as SHORT and the height as LONG to show that each keeps its own type.
  content.exif = {AsciiField(tag::kDateTimeOriginal, "2024:05:01 13:05:09"),
                  AsciiField(tag::kDateTimeDigitized, "2024:05:02 14:06:10"),
                  ShortField(order, tag::kPixelXDimension, 6000),
                  LongField(order, tag::kPixelYDimension, 4000)};
  content.ifd1 = {ShortField(order, 0x0103, 6)};  // Compression: JPEG
  // The thumbnail's bytes are kept in the content as well, so a test can search the result for
  // them.
  content.thumbnail = test::FakeThumbnail(1600);
  return content;
}

ExifInfo ReadSilently(const std::vector<std::uint8_t>& tiff) {
  ExifInfo info;
  // A good block must give no warning at all; tests that expect one call WarningsOf themselves.
  EXPECT_EQ(WarningsOf([&] { info = ReadExifInfo(tiff); }), std::vector<std::string>{});
  return info;
}

// ---- Orientation ----------------------------------------------------------------------------

class ExifOrientationTest : public ::testing::TestWithParam<std::tuple<TiffOrder, int>> {};

TEST_P(ExifOrientationTest, ReadsOneToEightAndAnythingElseAsOne) {
  const auto [order, stored] = GetParam();
  const ExifInfo info =
      ReadSilently(test::MakeExifBlock(CameraContent(order, static_cast<std::uint16_t>(stored))));
  // A stored 6 comes back as 6, while 0 and 9 come back as 1, the value for a picture that needs
  // no turning.
  EXPECT_EQ(info.orientation, stored >= 1 && stored <= 8 ? stored : 1);
}

// 0 and 9 lie just outside the range; both byte orders, since the value is a 16-bit number.
INSTANTIATE_TEST_SUITE_P(StoredValues, ExifOrientationTest,
                         ::testing::Combine(::testing::Values(TiffOrder::Intel,
                                                              TiffOrder::Motorola),
                                            ::testing::Range(0, 10)),
                         [](const auto& test) {
                           return OrderName(std::get<0>(test.param)) + "_" +
                                  std::to_string(std::get<1>(test.param));
                         });

TEST(ExifOrientation, AnOrientationOfAnotherTypeOrNoneReadsAsOne) {
  struct Case {
    const char* name;
    std::vector<test::TiffField> ifd0;
  };
  const TiffOrder order = TiffOrder::Motorola;
  // Two of these carry a 6 in the wrong type, so code that ignored the type would give 6 and not
  // 1. The third has the right type but a count of 0, so there is no value to take.
  const Case cases[] = {
      {"long", {LongField(order, tag::kOrientation, 6)}},
      {"text", {AsciiField(tag::kOrientation, "6")}},
      {"no value", {{tag::kOrientation, test::tiff_type::kShort, 0, {}}}},
      {"missing", {AsciiField(tag::kMake, "Canon")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExifBlockContent content;
    content.order = order;
    content.ifd0 = c.ifd0;
    EXPECT_EQ(ReadSilently(test::MakeExifBlock(content)).orientation, 1);
  }
}

// ---- Date taken -----------------------------------------------------------------------------

struct DateFields {
  // An unset member leaves the field out of the block, whereas an empty string writes a field
  // without a date in it. Both must lead on to the next date.
  std::optional<std::string> original;
  std::optional<std::string> digitized;
  std::optional<std::string> dateTime;
};

std::vector<std::uint8_t> BlockWithDates(const DateFields& dates, TiffOrder order) {
  ExifBlockContent content;
  content.order = order;
  // The orientation gives IFD0 an entry even when no date is set. DateTime belongs in IFD0, the
  // two others in the Exif IFD.
  content.ifd0 = {ShortField(order, tag::kOrientation, 1)};
  if (dates.dateTime) content.ifd0.push_back(AsciiField(tag::kDateTime, *dates.dateTime));
  if (dates.original) content.exif.push_back(AsciiField(tag::kDateTimeOriginal, *dates.original));
  if (dates.digitized) {
    content.exif.push_back(AsciiField(tag::kDateTimeDigitized, *dates.digitized));
  }
  return test::MakeExifBlock(content);
}

TEST(ExifDateTaken, TakesTheFirstValidOfOriginalDigitizedAndDateTime) {
  struct Case {
    const char* name;
    DateFields dates;
    std::optional<ExifDateTime> expected;
  };
  const ExifDateTime original{2024, 5, 1, 13, 5, 9};
  const ExifDateTime digitized{2024, 5, 2, 14, 6, 10};
  const ExifDateTime changed{2024, 5, 3, 8, 0, 0};
  // An invalid date must not end the search. 30 February has the right form but is no real day, so
  // the digitized date is taken; with zeros and then blanks before it, the third field is reached.
  const Case cases[] = {
      {"all three",
       {"2024:05:01 13:05:09", "2024:05:02 14:06:10", "2024:05:03 08:00:00"},
       original},
      {"only digitized", {std::nullopt, "2024:05:02 14:06:10", std::nullopt}, digitized},
      {"only date time", {std::nullopt, std::nullopt, "2024:05:03 08:00:00"}, changed},
      {"no 30 February", {"2023:02:30 10:00:00", "2024:05:02 14:06:10", std::nullopt}, digitized},
      {"zeros and blanks",
       {"0000:00:00 00:00:00", "                   ", "2024:05:03 08:00:00"},
       changed},
      {"all invalid", {"2023:02:30 10:00:00", "", "2024:05:03"}, std::nullopt},
      {"none", {}, std::nullopt},
  };
  for (const TiffOrder order : {TiffOrder::Intel, TiffOrder::Motorola}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " " << OrderName(order));
      EXPECT_EQ(ReadSilently(BlockWithDates(c.dates, order)).dateTaken, c.expected);
    }
  }
}

TEST(ExifDateTaken, AcceptsOnlyRealCalendarTimes) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"2024:02:29 23:59:59", true},    // a leap year
      {"2000:02:29 00:00:00", true},    // divisible by 400: a leap year
      {"1900:01:01 00:00:00", true},    // the first year taken
      {"2099:12:31 23:59:59", true},    // the last year taken
      {"2024:05:01 13:05:09  ", true},  // blanks after the time
      {"1900:02:29 12:00:00", false},   // divisible by 100: no leap year
      {"2023:02:29 12:00:00", false},   // no leap year
      {"2023:04:31 12:00:00", false},   // April has 30 days
      {"2023:13:01 12:00:00", false},   // month 13
      {"2023:00:10 12:00:00", false},   // month 0
      {"2023:01:00 12:00:00", false},   // day 0
      {"2023:01:01 24:00:00", false},   // hour 24
      {"2023:01:01 23:60:00", false},   // minute 60
      {"2023:01:01 23:59:60", false},   // no leap second
      {"1899:12:31 23:59:59", false},   // before the first year
      {"2100:01:01 00:00:00", false},   // after the last year
      {"2024-05-01 13:05:09", false},   // other separators
      {"2024:05:01T13:05:09", false},
      {"2024:05:01 13:05", false},      // no seconds
      {" 2024:05:01 13:05:09", false},  // a blank before
      {"2024:05:01 13:05:09x", false},  // more after it
      {"2024:+5:01 13:05:09", false},   // a sign is no digit
      {"0000:00:00 00:00:00", false},   // what cameras write for no date
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Only the original date is set, so no other field can stand in for a text that is refused,
    // and has_value() tells directly whether it was accepted.
    EXPECT_EQ(ReadSilently(BlockWithDates({c.text, std::nullopt, std::nullopt}, TiffOrder::Intel))
                  .dateTaken.has_value(),
              c.valid);
  }
}

TEST(ExifDateTaken, ReadsTheTextUpToItsNulAndOnlyFromTextFields) {
  // These are the 19 characters without a closing NUL, so the UNDEFINED field below holds a
  // perfectly good date and can be refused only for its type.
  std::vector<std::uint8_t> text{'2', '0', '2', '4', ':', '0', '5', ':', '0', '1',
                                 ' ', '1', '3', ':', '0', '5', ':', '0', '9'};
  std::vector<std::uint8_t> padded = text;
  // The field's count covers all 23 bytes. The text must end at the first NUL; read to the end,
  // the x would make the date invalid.
  padded.insert(padded.end(), {0, 0, 'x', 0});  // NULs and rubbish after the time
  ExifBlockContent nulPadded;
  nulPadded.ifd0 = {
      {tag::kDateTime, test::tiff_type::kAscii, static_cast<std::uint32_t>(padded.size()), padded}};
  EXPECT_EQ(ReadSilently(test::MakeExifBlock(nulPadded)).dateTaken,
            (ExifDateTime{2024, 5, 1, 13, 5, 9}));

  // The same bytes as an UNDEFINED field are passed over for the next date.
  ExifBlockContent undefined;
  // DateTime comes last in the order of choice, so 3 May can only appear if the original date of 1
  // May was passed over.
  undefined.ifd0 = {AsciiField(tag::kDateTime, "2024:05:03 08:00:00")};
  undefined.exif = {test::UndefinedField(tag::kDateTimeOriginal, text)};
  EXPECT_EQ(ReadSilently(test::MakeExifBlock(undefined)).dateTaken,
            (ExifDateTime{2024, 5, 3, 8, 0, 0}));
}

// ---- The kept EXIF --------------------------------------------------------------------------

class KeptExifTest : public ::testing::TestWithParam<TiffOrder> {
 protected:
  // MakeKeptExif's result read back without the library; fails the test when it is unreadable.
  test::ParsedTiff Kept(const ExifBlockContent& content, int width, int height, bool uprighted) {
    std::vector<std::uint8_t> kept;
    EXPECT_EQ(WarningsOf([&] {
                // The last argument keeps the location, so a directory missing from the result was
                // not dropped on that account.
                kept = MakeKeptExif(test::MakeExifBlock(content), width, height, uprighted, true);
              }),
              std::vector<std::string>{});
    EXPECT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), kLargestTiff);
    // Saved for tests that look at the raw bytes, since the parsed form shows only what the
    // directories still point to.
    keptBytes = kept;
    std::optional<test::ParsedTiff> parsed = test::ParseTiffForTest(kept);
    EXPECT_TRUE(parsed.has_value());
    // An unreadable result becomes an empty structure, so the caller can go on without touching an
    // empty optional; its own checks then fail as well.
    return parsed.value_or(test::ParsedTiff{});
  }

  std::uint32_t Number(const std::map<std::uint16_t, test::TiffField>& ifd, std::uint16_t key,
                       TiffOrder order) {
    const auto field = ifd.find(key);
    // A missing field reads as 0. The tests expect 1, 6 or a real dimension here, so a lost field
    // fails the comparison.
    return field == ifd.end() ? 0 : test::FieldNumber(field->second, order);
  }

  std::vector<std::uint8_t> keptBytes;
};

TEST_P(KeptExifTest, SetsTheNewSizeAndUprightOrientationAndDropsTheThumbnail) {
  const TiffOrder order = GetParam();
  const ExifBlockContent camera = CameraContent(order);
  // The camera's size was 6000 x 4000 with orientation 6. Turned upright and scaled down by 2,
  // that is 1500 x 2000 after halving twice, width and height having changed places.
  const test::ParsedTiff kept = Kept(camera, 1500, 2000, true);
  EXPECT_EQ(kept.order, order);
  EXPECT_EQ(Number(kept.ifd0, tag::kOrientation, order), 1u);
  EXPECT_EQ(kept.ifd0.at(tag::kOrientation).type, test::tiff_type::kShort);
  // Each dimension keeps the type the camera gave it.
  EXPECT_EQ(Number(kept.exif, tag::kPixelXDimension, order), 1500u);
  EXPECT_EQ(kept.exif.at(tag::kPixelXDimension).type, test::tiff_type::kShort);
  EXPECT_EQ(Number(kept.exif, tag::kPixelYDimension, order), 2000u);
  EXPECT_EQ(kept.exif.at(tag::kPixelYDimension).type, test::tiff_type::kLong);
  EXPECT_EQ(test::FieldText(kept.ifd0.at(tag::kMake)), "Canon");
  EXPECT_EQ(test::FieldText(kept.ifd0.at(tag::kModel)), "Canon EOS R6");
  EXPECT_EQ(test::FieldText(kept.exif.at(tag::kDateTimeOriginal)), "2024:05:01 13:05:09");
  EXPECT_EQ(test::FieldText(kept.exif.at(tag::kDateTimeDigitized)), "2024:05:02 14:06:10");
  EXPECT_FALSE(kept.hasIfd1);
  // Unlinking IFD1 alone could leave the thumbnail's bytes behind as dead weight, so the whole
  // block is searched for them.
  EXPECT_EQ(std::search(keptBytes.begin(), keptBytes.end(), camera.thumbnail.begin(),
                        camera.thumbnail.end()),
            keptBytes.end());

  // Reading the result with ReadExifInfo closes the circle: a viewer that follows the orientation
  // must not turn upright pixels a second time.
  const ExifInfo info = ReadSilently(keptBytes);
  EXPECT_EQ(info.orientation, 1);
  EXPECT_EQ(info.dateTaken, (ExifDateTime{2024, 5, 1, 13, 5, 9}));
}

TEST_P(KeptExifTest, KeepsTheOrientationOfPixelsNotTurned) {
  const TiffOrder order = GetParam();
  // The pixels still lie as the camera stored them, so the orientation has to stay at 6 or the
  // picture would be shown on its side.
  const test::ParsedTiff kept = Kept(CameraContent(order), 6000, 4000, false);
  EXPECT_EQ(Number(kept.ifd0, tag::kOrientation, order), 6u);
  EXPECT_FALSE(kept.hasIfd1);
}

TEST_P(KeptExifTest, AddsNoDimensionOrOrientationTheCameraLeftOut) {
  const TiffOrder order = GetParam();
  ExifBlockContent content;
  content.order = order;
  content.ifd0 = {AsciiField(tag::kMake, "Canon")};
  content.exif = {AsciiField(tag::kDateTimeOriginal, "2024:05:01 13:05:09")};
  content.thumbnail = test::FakeThumbnail(500);
  // Values are changed where they exist and not created, even though the new size and the upright
  // flag are passed in.
  const test::ParsedTiff kept = Kept(content, 1500, 2000, true);
  EXPECT_EQ(kept.ifd0.count(tag::kOrientation), 0u);
  EXPECT_EQ(kept.exif.count(tag::kPixelXDimension), 0u);
  EXPECT_EQ(kept.exif.count(tag::kPixelYDimension), 0u);
  EXPECT_EQ(test::FieldText(kept.exif.at(tag::kDateTimeOriginal)), "2024:05:01 13:05:09");
  EXPECT_FALSE(kept.hasIfd1);
}

TEST_P(KeptExifTest, KeepsALargeMakerNoteOfAnUnknownMaker) {
  // Maker notes nobody can read are opaque bytes: kept as they are, however large.
  const TiffOrder order = GetParam();
  std::vector<std::uint8_t> note(64000);
  // Multiplying by 7 gives all 256 byte values before the pattern repeats, so a shifted or
  // shortened note would not compare equal.
  for (std::size_t i = 0; i < note.size(); ++i) note[i] = static_cast<std::uint8_t>(i * 7);
  ExifBlockContent content = CameraContent(order);
  // With a known maker the note could be taken for a structure and be read or rewritten; an
  // unknown one leaves it as plain bytes.
  content.ifd0[0] = AsciiField(tag::kMake, "Nobody");
  content.exif.push_back(test::UndefinedField(tag::kMakerNote, note));
  content.thumbnail = test::FakeThumbnail(1000);  // the whole still fits one segment
  // The limit has to hold for the input, or the block would be refused for its size and the test
  // would say nothing about the note.
  ASSERT_LE(test::MakeExifBlock(content).size(), kLargestTiff);
  // Reading it first separates the two steps: if only the part below fails, the block was readable
  // and the fault lies in the making of the kept EXIF.
  EXPECT_EQ(ReadSilently(test::MakeExifBlock(content)).orientation, 6);
  const test::ParsedTiff kept = Kept(content, 1500, 2000, true);
  EXPECT_EQ(kept.exif.at(tag::kMakerNote).value, note);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, KeptExifTest,
                         ::testing::Values(TiffOrder::Intel, TiffOrder::Motorola),
                         [](const auto& test) { return OrderName(test.param); });

// Where the picture was taken goes only when asked; IFD0's strip sizes never (a JPEG's EXIF has
// no place for them, and they would say the old size).
TEST(KeptExif, TheGpsDirectoryGoesOnlyWithTheLocationAndTheStripSizesNever) {
  for (const TiffOrder order : {TiffOrder::Intel, TiffOrder::Motorola}) {
    ExifBlockContent content = CameraContent(order);
    content.ifd0.push_back(LongField(order, tag::kImageWidth, 6000));
    content.ifd0.push_back(ShortField(order, tag::kImageLength, 4000));
    content.gps = test::GpsFields(order);
    const std::vector<std::uint8_t> block = test::MakeExifBlock(content);
    // The same block is used for both settings, so any difference between the two results comes
    // from the flag alone.
    for (const bool keepLocation : {false, true}) {
      std::vector<std::uint8_t> kept;
      EXPECT_EQ(WarningsOf([&] { kept = MakeKeptExif(block, 600, 400, false, keepLocation); }),
                std::vector<std::string>{});
      const std::optional<test::ParsedTiff> parsed = test::ParseTiffForTest(kept);
      ASSERT_TRUE(parsed);
      // The pointer and the directory are checked apart: a pointer without its directory would be
      // damage, and a latitude that could still be found would give the place away.
      EXPECT_EQ(parsed->ifd0.contains(tag::kGpsIfdPointer), keepLocation);
      EXPECT_EQ(parsed->gps.contains(tag::kGpsLatitude), keepLocation);
      EXPECT_FALSE(parsed->ifd0.contains(tag::kImageWidth));
      EXPECT_FALSE(parsed->ifd0.contains(tag::kImageLength));
      EXPECT_EQ(test::FieldText(parsed->ifd0.at(tag::kMake)), "Canon");
    }
  }
}

// What the library writes is read again before it is carried: a chain of Exif directories, which
// the library writes with pointers it cannot follow back, is left out with one line.
TEST(KeptExif, AStructureTheLibraryWritesBadlyIsNotCarried) {
  for (const TiffOrder order : {TiffOrder::Intel, TiffOrder::Motorola}) {
    const std::vector<std::uint8_t> chain = test::ExifPointerChainBlock(order, 3000);
    // Starting with one byte makes the check for an empty result meaningful: the call must have
    // assigned it. Other tests below do the same.
    std::vector<std::uint8_t> kept{1};
    const std::vector<std::string> lines =
        WarningsOf([&] { kept = MakeKeptExif(chain, 640, 480, true, true); });
    EXPECT_TRUE(kept.empty()) << kept.size();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(StartsWith(lines[0], kNotCarriedWarning)) << lines[0];
  }
}

TEST(KeptExif, NoExifGivesNoneWithoutWarning) {
  std::vector<std::uint8_t> kept{1};
  // An empty block means that the picture has no EXIF, which is normal and must be told apart from
  // damage, where a warning is due.
  EXPECT_EQ(WarningsOf([&] { kept = MakeKeptExif({}, 100, 100, true, true); }),
            std::vector<std::string>{});
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(ReadSilently({}).orientation, 1);
}

// ---- Damaged and hostile structures ---------------------------------------------------------

struct HostileBlock {
  // The block is built on demand for the byte order asked for, and the name serves for lookup and,
  // with its other characters replaced, as part of the test name.
  const char* name;
  std::function<std::vector<std::uint8_t>(TiffOrder)> make;
};

// IFD0 with an orientation of 6 and then the given entries, its next link as given. What could
// be read of such a block is never trusted: the reading must give the defaults.
std::vector<std::uint8_t> Ifd0WithOrientation6(TiffOrder order, std::uint16_t declaredEntries,
                                               const std::function<void(TiffWriter&)>& moreEntries,
                                               std::uint32_t nextIfd) {
  TiffWriter writer(order);
  writer.Header(8);
  // The declared number is written as given and need not match the entries that follow, which is
  // how the case of 65535 entries is made.
  writer.Short(declaredEntries);
  writer.Short(tag::kOrientation);
  writer.Short(test::tiff_type::kShort);
  writer.Long(1);
  writer.Short(6);
  // An entry's value field has four bytes and a SHORT fills only the first two, so two more are
  // written to keep the next entry in its place.
  writer.Short(0);
  moreEntries(writer);
  writer.Long(nextIfd);
  return writer.bytes();
}

void Entry(TiffWriter& writer, std::uint16_t entryTag, std::uint16_t type, std::uint32_t count,
           std::uint32_t value) {
  // Each entry takes 12 bytes. With the header of 8 and the count of 2, the second entry in these
  // blocks begins at 22 and, after two entries, the next link at 34.
  writer.Short(entryTag);
  writer.Short(type);
  writer.Long(count);
  writer.Long(value);
}

const HostileBlock kHostileBlocks[] = {
    {"truncated IFD",
     [](TiffOrder order) {
       std::vector<std::uint8_t> bytes = test::MakeExifBlock(CameraContent(order));
       // That is 39 bytes. The third entry begins at 34, so five of its twelve bytes are left,
       // while the orientation may still lie whole before the cut.
       bytes.resize(8 + 2 + 12 * 2 + 5);  // in the middle of IFD0's third entry
       return bytes;
     }},
    {"value offset past the end",
     [](TiffOrder order) {
       return Ifd0WithOrientation6(
           order, 2,
           [](TiffWriter& w) { Entry(w, tag::kDateTime, test::tiff_type::kAscii, 20, 0xFFFFFF00); },
           0);
     }},
    {"IFD0 past the end",
     [](TiffOrder order) {
       TiffWriter writer(order);
       // The block ends after its 8 header bytes, so the very first offset already leads outside.
       writer.Header(0x10000);
       return writer.bytes();
     }},
    {"Exif IFD past the end",
     [](TiffOrder order) {
       return Ifd0WithOrientation6(
           order, 2,
           [](TiffWriter& w) {
             // The offset lies 16 below 2^31, so adding the size of a directory to it in signed
             // 32-bit arithmetic would overflow and could slip past a bounds check.
             Entry(w, tag::kExifIfdPointer, test::tiff_type::kLong, 1, 0x7FFFFFF0);
           },
           0);
     }},
    {"IFD0 linked to itself",
     [](TiffOrder order) {
       // The link 8 is IFD0's own offset. Following it without a limit or a record of visited
       // places would never end.
       return Ifd0WithOrientation6(
           order, 1, [](TiffWriter&) {}, 8);
     }},
    {"Exif IFD pointing back to IFD0",
     [](TiffOrder order) {
       // Here the loop runs through the Exif pointer and not the next link, so guarding only one
       // of the two would not be enough.
       return Ifd0WithOrientation6(
           order, 2,
           [](TiffWriter& w) { Entry(w, tag::kExifIfdPointer, test::tiff_type::kLong, 1, 8); }, 0);
     }},
    {"65535 entries",
     [](TiffOrder order) {
       // That many entries would need 65535 * 12 = 786420 bytes, and the block holds a single one.
       return Ifd0WithOrientation6(
           order, 0xFFFF, [](TiffWriter&) {}, 0);
     }},
    {"a value count of 2^31 - 1",
     [](TiffOrder order) {
       // The offset 26 lies inside the 38-byte block, so only the count is wrong. Their sum is
       // above 2^31 - 1, so a check that adds them as signed 32-bit numbers would overflow.
       return Ifd0WithOrientation6(
           order, 2,
           [](TiffWriter& w) { Entry(w, tag::kModel, test::tiff_type::kAscii, 0x7FFFFFFF, 26); },
           0);
     }},
    {"64 KB maker note claiming 65535 entries",
     [](TiffOrder order) {
       ExifBlockContent content = CameraContent(order);
       std::vector<std::uint8_t> note(64000, 0xAB);
       // Both bytes are the same, so the count is 65535 in either byte order.
       note[0] = note[1] = 0xFF;  // a Canon maker note is an IFD: here of 65535 entries
       content.exif.push_back(test::UndefinedField(tag::kMakerNote, note));
       content.thumbnail = test::FakeThumbnail(100);
       return test::MakeExifBlock(content);
     }},
    {"random bytes", [](TiffOrder) { return RandomBytes(4000, 1); }},
    {"random bytes after a header",
     [](TiffOrder order) {
       // A valid header leads the reader into the noise, whereas the case before can be refused at
       // the first bytes.
       TiffWriter writer(order);
       writer.Header(8);
       writer.Append(RandomBytes(4000, 2));
       return writer.bytes();
     }},
    {"not 42",
     [](TiffOrder order) {
       std::vector<std::uint8_t> bytes = test::MakeExifBlock(CameraContent(order));
       // The number 42 is a 16-bit value at bytes 2 and 3; its low byte comes first in Intel order
       // and second in Motorola order.
       bytes[order == TiffOrder::Intel ? 2 : 3] = 43;
       return bytes;
     }},
    // 2000 entries that share one 35 KB value: 70 MB claimed by a 59 KB block.
    {"entries sharing one value",
     [](TiffOrder order) { return test::SharedValueExifBlock(order, 2000, 35000); }},
    {"larger than a segment",
     [](TiffOrder order) {
       // One byte over the limit is the smallest size that must be refused. The added zeros follow
       // the good data and damage nothing in it.
       std::vector<std::uint8_t> bytes = test::MakeExifBlock(CameraContent(order));
       bytes.resize(kLargestTiff + 1, 0);  // would be good data, were it not too large to be real
       return bytes;
     }},
};

std::vector<std::uint8_t> HostileBlockNamed(const std::string& name, TiffOrder order) {
  for (const HostileBlock& block : kHostileBlocks) {
    if (block.name == name) return block.make(order);
  }
  // The failure matters because an empty block reads as orientation 1 without trouble: after a
  // renaming, the thread test would pass without meeting any damage.
  ADD_FAILURE() << "no hostile block " << name;
  return {};
}

class HostileExifTest : public ::testing::TestWithParam<std::tuple<std::size_t, TiffOrder>> {
 protected:
  std::vector<std::uint8_t> Block() const {
    const auto [index, order] = GetParam();
    // The parameter is an index into the table, so a new entry there joins all tests of this group
    // by itself.
    return kHostileBlocks[index].make(order);
  }
};

TEST_P(HostileExifTest, ReadingGivesTheDefaultsAndOneWarning) {
  const std::vector<std::uint8_t> block = Block();
  ExifInfo info;
  // The 0 is a value that reading does not give, so the 1 below must have come from ReadExifInfo.
  info.orientation = 0;
  const std::vector<std::string> lines = WarningsOf([&] { info = ReadExifInfo(block); });
  EXPECT_EQ(info.orientation, 1);
  EXPECT_EQ(info.dateTaken, std::nullopt);
  // Exactly one line is expected: several for one picture would flood the log, and none would hide
  // that its data was ignored.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(StartsWith(lines[0], kIgnoredWarning)) << lines[0];
}

TEST_P(HostileExifTest, NothingIsCarriedOverAndOneWarning) {
  const std::vector<std::uint8_t> block = Block();
  std::vector<std::uint8_t> kept{1};
  const std::vector<std::string> lines =
      WarningsOf([&] { kept = MakeKeptExif(block, 640, 480, true, true); });
  EXPECT_TRUE(kept.empty());
  // The count is asserted before lines[0] is used, since indexing an empty vector is undefined.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(StartsWith(lines[0], kNotCarriedWarning)) << lines[0];
}

TEST_P(HostileExifTest, TheJpegFileCarryingItStillDecodes) {
  // The decoder passes over APP1; the head reader hands the block over as it is.
  const test::TempFolder folder;
  const std::string plainPath = folder / "plain.jpg";
  const std::string path = folder / "hostile.jpg";
  const std::vector<std::uint8_t> plain = test::EncodeTestJpeg(48, 32, test::GradientPixel);
  std::vector<std::uint8_t> block = Block();
  // A segment's 16-bit length counts itself and the 6-byte Exif mark, so 65535 - 2 - 6 = 65527
  // bytes remain. The block made one byte too large loses that byte here, and the comparison at
  // the end uses the shortened block.
  block.resize(std::min(block.size(), kLargestTiff));  // as much as a segment holds
  ASSERT_TRUE(test::WriteBytes(plainPath, plain));
  ASSERT_TRUE(test::WriteBytes(
      path, test::WithHeadSegments(
                plain, {test::JpegSegment(0xE1, test::SegmentPayload({"Exif\0\0", 6}, block))})));

  test::RecordingWindowSystem window;
  PictureBuffer expected;
  PictureBuffer picture;
  ASSERT_TRUE(expected.Allocate(48 * 32));
  ASSERT_TRUE(picture.Allocate(48 * 32));
  ASSERT_EQ(ReadJpegFile(plainPath, expected, false, window), JpegReadResult::Loaded);
  ASSERT_EQ(ReadJpegFile(path, picture, false, window), JpegReadResult::Loaded);
  // Both files hold the same compressed picture, so every byte has to agree; any difference comes
  // from the added segment.
  EXPECT_TRUE(std::equal(picture.pixels(), picture.pixels() + 48 * 32 * 3, expected.pixels()));
  EXPECT_EQ(window.messages, std::vector<std::string>{});

  const std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(path);
  ASSERT_TRUE(head.has_value());
  // The head reader does not judge the content: the damage is found only later, by ReadExifInfo or
  // MakeKeptExif.
  EXPECT_EQ(head->exif, block);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HostileExifTest,
    ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kHostileBlocks)),
                       ::testing::Values(TiffOrder::Intel, TiffOrder::Motorola)),
    [](const auto& test) {
      std::string name = kHostileBlocks[std::get<0>(test.param)].name;
      // Test names may hold only letters, digits and underscores, so "2^31 - 1" becomes
      // "2_31___1". Two table names that differ only in other characters would collide.
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
      return name + "_" + OrderName(std::get<1>(test.param));
    });

TEST(HostileExif, ThreadsReadingAtOnceKeepTheirOwnErrors) {
  // kob-batch reads pictures on several threads: the damage one thread meets must not make
  // another thread's good block look damaged.
  const std::vector<std::uint8_t> good = test::MakeExifBlock(CameraContent(TiffOrder::Intel));
  const std::vector<std::uint8_t> looped =
      HostileBlockNamed("IFD0 linked to itself", TiffOrder::Intel);
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  // Each thread counts in its own element, so no lock is needed, and the sum is looked at only
  // after all have been joined.
  std::vector<int> wrongReads(kThreads, 0);
  // The returned lines are not used, but the wrapper still checks that the threads write nothing
  // to the standard error stream.
  WarningsOf([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // The number t is copied because the loop goes on changing it; the rest is taken by
      // reference and outlives the threads, which are joined before the lambda ends.
      threads.emplace_back([&, t] {
        for (int round = 0; round < kRounds; ++round) {
          // An error carried over from another thread would make this good block read as the
          // default 1. Reading the looped block in the same round keeps such errors coming.
          if (ReadExifInfo(good).orientation != 6) ++wrongReads[t];
          if (MakeKeptExif(good, 100, 100, false, true).empty()) ++wrongReads[t];
          if (ReadExifInfo(looped).orientation != 1) ++wrongReads[t];
        }
      });
    }
    // Destroying a thread that was not joined ends the program, so this has to come before the
    // vector goes out of scope.
    for (std::thread& thread : threads) thread.join();
  });
  EXPECT_EQ(wrongReads, std::vector<int>(kThreads, 0));
}

TEST(HostileExif, MutatedBlocksNeverBreakTheReadingOrTheKeptExif) {
  // A fixed seed: a failure comes back on every run. Each round flips bytes, cuts the block or
  // repeats a piece of it inside itself.
  const std::vector<std::uint8_t> good = test::MakeExifBlock(CameraContent(TiffOrder::Motorola));
  // The generator's sequence is laid down by the C++ standard, so the same seed gives the same
  // numbers with every library.
  std::mt19937 random(20260501);
  int badResults = 0;
  WarningsOf([&] {
    for (int round = 0; round < 2000; ++round) {
      std::vector<std::uint8_t> block = good;
      const unsigned mutations = 1 + random() % 4;
      // A cut at 0 leaves the block empty, and the next round would then take a remainder by zero;
      // the second condition stops before that.
      for (unsigned m = 0; m < mutations && !block.empty(); ++m) {
        const std::size_t at = random() % block.size();
        switch (random() % 3) {
          case 0:
            // The remainder is taken before the shift, so exactly one of the eight bits flips.
            block[at] = static_cast<std::uint8_t>(block[at] ^ (1u << random() % 8));
            break;
          case 1:
            block.resize(at);
            break;
          default: {
            // The position lies inside the block, so at least one byte remains after it. Near the
            // end the piece is shortened: at 10 bytes before the end it has at most 10.
            const std::size_t length = std::min<std::size_t>(1 + random() % 64, block.size() - at);
            // The piece is copied first, because a vector must not be given a range of its own
            // elements to insert.
            const std::vector<std::uint8_t> piece(block.begin() + at, block.begin() + at + length);
            block.insert(block.begin() + random() % block.size(), piece.begin(), piece.end());
          }
        }
      }
      const ExifInfo info = ReadExifInfo(block);
      // A mutated block may still be good, so any orientation from 1 to 8 is accepted; only a
      // value outside that range is an error.
      if (info.orientation < 1 || info.orientation > 8) ++badResults;
      const std::vector<std::uint8_t> kept = MakeKeptExif(block, 640, 480, true, true);
      if (kept.size() > kLargestTiff) ++badResults;
      // The call says that the pixels are upright, so what is kept must read as 1, whether the
      // field was set to 1 or is absent. An empty result is allowed for a block that was refused.
      if (!kept.empty() && ReadExifInfo(kept).orientation != 1) ++badResults;
    }
  });
  // Counting keeps the output to one failure where 2000 rounds could each report up to three.
  EXPECT_EQ(badResults, 0);
}

}  // namespace
}  // namespace kob
