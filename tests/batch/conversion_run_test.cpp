// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "picture/colour.h"
#include "picture/jpeg_reader.h"
#include "picture/jpeg_writer.h"
#include "platform/format_text.h"
#include "tests/batch/batch_test_support.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/read_only_mount.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using test::FolderNames;
using test::JpegComment;
using test::JpegSize;
using test::ReadBytes;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* k640 = "valid_baseline_420_640x480.jpg";
constexpr const char* k1024 = "valid_1024x768.jpg";
constexpr std::int64_t kSourceTime = 1'100'000'000;  // 2004-11-09, well before the run
// The texts the user sees are written out here, so a change of wording in the program fails these
// tests. kStart and kAbort are the two captions of the one button, "start conversion" and "abort".
constexpr const char* kStart = "変換開始";
constexpr const char* kAbort = "中断";
// "This folder cannot be created because there is no parent folder". The run also gives it when a
// plain file stands where the folder should be.
constexpr const char* kNotCreatable = "親フォルダがないため、このフォルダを作成できません";
constexpr const char* kTooLarge = "このサイズの画像ファイルはサポートしていません";

// "Could not read the JPEG file", with the path exactly as the source list holds it.
std::string ReadMessage(const std::string& path) {
  return std::string("JPEGファイル【").append(path).append("】を読み込めませんでした");
}
// "Could not create the file", with the output path. The digit in the text is a full-width
// character and has to stay one for the comparison to hold.
std::string CreateMessage(const std::string& path) {
  return std::string("J６iファイル【").append(path).append("】を作成できませんでした");
}

// The form's run over a real card folder and a real output folder, ticked by the test.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(input);
    settings.inputFolder = input;
    settings.outputFolder = output;
    settings.prefix = "###";
    window.texts = {input, output, "###"};
    window.SelectListEntry(ControlId::GammaRedList, kDefaultGammaIndex);
    window.SelectListEntry(ControlId::GammaGreenList, kDefaultGammaIndex);
    window.SelectListEntry(ControlId::GammaBlueList, kDefaultGammaIndex);
    window.SelectListEntry(ControlId::SaturationList, kDefaultSaturationIndex);
    window.SelectListEntry(ControlId::SizeList, SizeLineOfResize(kDefaultSizeIndex));
    window.SelectListEntry(ControlId::QualityList, kDefaultQualityIndex);
    host.run = &run;
    run.SetWorkers(3);  // more than one, whatever the machine
  }

  // Pictures PIC00001.JPG ... in the card folder, copies of the corpus files given.
  void AddPictures(const std::vector<std::string>& corpusNames) {
    for (const std::string& name : corpusNames) {
      // The count goes on over several calls, so a second call adds pictures and doesn't overwrite
      // the first ones.
      const int n = ++pictureCount;
      // The shorter stem from 10 on keeps five digits: PIC00009 is followed by PIC00010. Sorted by
      // name, up to 99 pictures keep the order in which they were added.
      const std::string path = input + test::Numbered(n < 10 ? "/PIC0000" : "/PIC000", n);
      // Each picture is a minute younger than the one before, so names and times give the same
      // order and no two sources share a time.
      test::PlacePicture(name, path, kSourceTime + 60 * n);
    }
  }
  void AddPictures(int n, const std::string& corpusName = k640) {
    AddPictures(std::vector<std::string>(static_cast<std::size_t>(n), corpusName));
  }

  // The form's first paint and first tick.
  void Begin() {
    settings.maxPixel = maxPixel;
    run.OnTimer();
  }
  void Tick() {
    clock.nowMilliseconds += 100;
    run.OnTimer();
    ++ticks;
  }
  // Ticks until the run has ended, each tick after the workers have news for it.
  void RunToEnd() {
    for (int guard = 0; run.running() && guard < 10000; ++guard) {
      run.WaitForRunProgress(std::chrono::seconds(10));
      Tick();
    }
    ASSERT_FALSE(run.running());
  }
  // Waits until every picture started has finished (inside a message, where none is started).
  void WaitForPicturesUnderWay() {
    for (int guard = 0; run.doneCount() < run.startedCount() && guard < 10000; ++guard) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void StartAt(int line) {
    window.SetPictureSelection(line);
    run.OnStartAbort();
  }
  std::string Out(const std::string& name) const { return output + "/" + name; }
  std::vector<std::string> Outputs() const { return FolderNames(output); }
  Bytes Source(int i) const { return ReadBytes(list.path(i)); }

  test::TempFolder folder;
  const std::string input = folder / "card";
  const std::string output = folder / "out";
  std::int32_t maxPixel = kDefaultMaxPixel;
  int pictureCount = 0;
  int ticks = 0;

  LinuxFileSystem files;
  test::RecordingWindowSystem window;
  test::TestClock clock;
  ConversionSettings settings;
  SourceList list;
  OutputNaming naming;
  test::RecordingHost host{window, settings};
  ConversionRun run{window, files, clock, settings, list, naming, host};
};

TEST_F(RunTest, FirstTickScansSelectsLineZeroAndShowsIt) {
  AddPictures(3);
  run.RequestSelectionChange();
  Begin();
  EXPECT_TRUE(run.firstTickDone());
  EXPECT_EQ(window.pictureLines.size(), 3u);
  EXPECT_EQ(window.pictureSelection, 0);
  EXPECT_EQ(host.selected, std::vector<int>{0});
  EXPECT_EQ(window.focus, ControlId::PictureList);
  EXPECT_FALSE(run.selectionChanged());
  Tick();
  EXPECT_EQ(list.count(), 3);  // scanned once only
  EXPECT_EQ(host.selected, std::vector<int>{0});
}

// A message box runs its own event loop, so the timer can fire while the first scan is still
// inside its message. onMessage imitates that by calling OnTimer from within the message.
TEST_F(RunTest, ATickInsideTheLimitMessageOfTheFirstScanDoesNotScanAgain) {
  for (int i = 0; i < kMaxPictures + 1; ++i) {
    // One byte is enough: the scan lists files by name and doesn't decode them, so the limit is
    // reached quickly.
    ASSERT_TRUE(test::WriteBytes(input + "/" + test::Numbered("F", i), {0xFF}));
  }
  // Only the first message ticks again. If the nested tick did scan, it would give a second
  // message, and the counter keeps that from going on without end.
  int depth = 0;
  window.onMessage = [&](const std::string&) {
    if (++depth == 1) run.OnTimer();  // the nested loop's tick
  };
  Begin();
  // "At most 999 pictures can be converted at once", said a single time. The list is cut at the
  // limit and not refused.
  EXPECT_EQ(window.messages, std::vector<std::string>{"一度に変換できる画像は９９９個までです"});
  EXPECT_EQ(list.count(), kMaxPictures);
  EXPECT_EQ(window.pictureSelection, 0);
}

struct FirstScanCase {
  const char* name;
  const char* inputFolder;  // under the test's folder, which holds "card" and no "no-card"
  bool missing;
  bool chosen = true;  // by the user, not the default of a profile without one
};

void PrintTo(const FirstScanCase& c, std::ostream* out) { *out << c.name; }

class FirstScanTest : public RunTest, public ::testing::WithParamInterface<FirstScanCase> {};

// A card not inserted is said once at the first scan, whatever the ticks inside the message or
// the rescans after it; an existing folder without pictures gives no word, nor does a missing
// default that the user never chose.
TEST_P(FirstScanTest, AMissingInputFolderIsSaidOnce) {
  settings.inputFolder = folder / GetParam().inputFolder;
  settings.inputFolderChosen = GetParam().chosen;
  const std::vector<std::string> expected =
      GetParam().missing && GetParam().chosen
          ? std::vector<std::string>{"フォルダ【" + settings.inputFolder + "】が見つかりません"}
          : std::vector<std::string>{};
  int depth = 0;
  window.onMessage = [&](const std::string&) {
    if (++depth == 1) run.OnTimer();  // the nested loop's tick
  };
  Begin();
  EXPECT_EQ(window.messages, expected);
  EXPECT_EQ(window.focus, ControlId::PictureList);
  EXPECT_TRUE(window.pictureLines.empty());
  Tick();
  run.ScanPictures();  // the 参照 button's rescan
  EXPECT_EQ(window.messages, expected);
}

INSTANTIATE_TEST_SUITE_P(InputFolders, FirstScanTest,
                         ::testing::Values(FirstScanCase{"Missing", "no-card", true},
                                           FirstScanCase{"MissingTypedWithASlash", "no-card/", true},
                                           FirstScanCase{"EmptyCard", "card", false},
                                           FirstScanCase{"EmptyCardTypedWithASlash", "card/",
                                                         false},
                                           FirstScanCase{"MissingDefault", "no-card", true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(RunTest, AllOptionsOffGivesByteCopiesWithTheSourceTimes) {
  AddPictures({k640, k1024, "valid_greyscale.jpg"});
  Begin();
  StartAt(0);
  EXPECT_TRUE(run.running());
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kAbort);
  EXPECT_EQ(host.saveCount, 1);
  RunToEnd();

  ASSERT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg", "003.jpg"}));
  for (int i = 0; i < 3; ++i) {
    const std::string out = Out(Outputs()[static_cast<std::size_t>(i)]);
    EXPECT_EQ(ReadBytes(out), Source(i)) << out;
    EXPECT_EQ(test::LastWriteSeconds(out), test::LastWriteSeconds(list.path(i)));
  }
  EXPECT_TRUE(clock.pauses.empty());  // a copy does not hold the window
  EXPECT_EQ(window.overlayTexts.back(), "コピー中");
  EXPECT_FALSE(window.controlVisible[ControlId::StatusOverlay]);
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
  EXPECT_EQ(window.pictureSelection, 2);
  EXPECT_EQ(window.pointer, PointerShape::Arrow);
  EXPECT_EQ(window.progressPosition, 0);
  EXPECT_TRUE(window.messages.empty());
}

// A large turned picture that is reduced is reduced on its stored axes and turned once small; a
// small one is turned first. Both come out upright.
TEST_F(RunTest, TurnedPicturesAreWrittenUpright) {
  settings.doResize = 1;
  settings.autoRotate = 1;
  window.SelectListText(ControlId::SizeList, "320x240");
  test::ExifBlockContent exif;
  exif.ifd0.push_back(test::ShortField(exif.order, test::tiff_tag::kOrientation, 6));
  const Bytes segment = test::JpegSegment(
      0xE1, test::SegmentPayload(std::string("Exif\0\0", 6), test::MakeExifBlock(exif)));
  for (const auto& [name, width] : {std::pair{"/PIC00001.JPG", 2048}, {"/PIC00002.JPG", 640}}) {
    ASSERT_TRUE(test::WriteBytes(
        input + name,
        test::WithHeadSegments(test::EncodeTestJpeg(width, width * 3 / 4, test::GradientPixel),
                               {segment})));
  }
  Begin();
  StartAt(0);
  RunToEnd();
  EXPECT_EQ(JpegSize(ReadBytes(Out("001.jpg"))), std::make_pair(240, 320));
  EXPECT_EQ(JpegSize(ReadBytes(Out("002.jpg"))), std::make_pair(240, 320));
}

struct SizeCase {
  const char* sizeLine;
  bool copied;
  int width;
  int height;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.sizeLine; }

class ReductionTest : public RunTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ReductionTest, OnlyResizeOnA640x480Picture) {
  const SizeCase& c = GetParam();
  settings.doResize = 1;
  window.SelectListText(ControlId::SizeList, c.sizeLine);
  AddPictures(1);
  Begin();
  StartAt(0);
  EXPECT_EQ(window.progressMaximum, 1);  // the pictures of the run, not the steps of one
  RunToEnd();
  EXPECT_EQ(window.progressPosition, 0);
  ASSERT_EQ(Outputs(), std::vector<std::string>{"001.jpg"});
  const Bytes written = ReadBytes(Out("001.jpg"));
  EXPECT_EQ(written == Source(0), c.copied);
  EXPECT_EQ(JpegSize(written), std::make_pair(c.width, c.height));
  EXPECT_EQ(test::LastWriteSeconds(Out("001.jpg")), test::LastWriteSeconds(list.path(0)));
  const std::optional<std::string> comment = JpegComment(written);
  if (c.copied) {
    EXPECT_EQ(comment, JpegComment(Source(0)));
  } else {
    ASSERT_TRUE(comment);
    EXPECT_TRUE(comment->ends_with("\r\nR=1.00 G=1.00 B=1.00 S=1.00 Q=75  ")) << *comment;
    EXPECT_EQ(*comment, MakeComment(list.date(0), ListTexts{}));
    EXPECT_EQ(window.overlayTexts.back(), "画像出力中");
  }
}

INSTANTIATE_TEST_SUITE_P(SizeLadder, ReductionTest,
                         ::testing::Values(SizeCase{"800x600", true, 640, 480},
                                           SizeCase{"640x480", true, 640, 480},
                                           SizeCase{"320x240", false, 320, 240}),
                         [](const auto& param) { return std::string(param.param.sizeLine); });

TEST_F(RunTest, TheCommentCarriesThePictureDateAndTheCentury) {
  settings.doQuality = 1;
  // Set in both places, because the start writes the form's prefix over the one in the settings.
  settings.prefix = window.texts.prefix = "YYMMDD-###";
  AddPictures(2);
  Begin();
  // The dates of two cards of other years, on the same real files.
  list.Replace({{list.path(0), {70, 1, 1, 9, 0, 0}}, {list.path(1), {3, 3, 5, 9, 7, 2}}},
               list.folderSignature());
  StartAt(0);
  RunToEnd();
  // The picture of 1970 was converted first but sorts last. Both files are number 001, since the
  // counter starts again for each new name in front of it.
  ASSERT_EQ(Outputs(), (std::vector<std::string>{"030305-001.jpg", "700101-001.jpg"}));
  // Two-digit years are given their century: 70 becomes 1970, and 3 becomes 2003 in the next
  // check.
  EXPECT_EQ(JpegComment(ReadBytes(Out("700101-001.jpg"))),
            "1970/ 1/ 1   9:00:00\r\nR=1.00 G=1.00 B=1.00 S=1.00 Q=75  ");
  EXPECT_EQ(JpegComment(ReadBytes(Out("030305-001.jpg"))),
            "2003/ 3/ 5   9:07:02\r\nR=1.00 G=1.00 B=1.00 S=1.00 Q=75  ");
}

TEST_F(RunTest, ConversionAppliesGammaThenSaturationAndRecordsTheLists) {
  settings.doGamma = settings.doSaido = settings.doQuality = 1;
  window.SelectListText(ControlId::GammaRedList, "1.20");
  window.SelectListText(ControlId::GammaBlueList, "0.95");
  window.SelectListText(ControlId::SaturationList, "1.50");
  window.SelectListText(ControlId::QualityList, "95");
  AddPictures(1);
  Begin();
  StartAt(0);
  RunToEnd();
  const std::string comment = "R=1.20 G=1.00 B=0.95 S=1.50 Q=95  ";
  ASSERT_EQ(Outputs(), std::vector<std::string>{"001.jpg"});
  const Bytes written = ReadBytes(Out("001.jpg"));
  ASSERT_TRUE(JpegComment(written));
  EXPECT_TRUE(JpegComment(written)->ends_with(comment));
  EXPECT_EQ(window.overlayTexts.back(), "画像出力中");

  // The same parts in the same order, by hand, give the same file.
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(kDefaultMaxPixel));
  ASSERT_EQ(ReadJpegFile(list.path(0), picture, false, window), JpegReadResult::Loaded);
  ApplyGammaToPicture(picture, BuildGammaTables(1.2, 1.0, 0.95));
  ApplySaturationToPicture(picture, 1.5);
  const std::string expected = folder / "expected.jpg";
  ASSERT_TRUE(WriteJpegFile(expected, 95, picture.header, picture.pixels(),
                            JpegComment(written).value(), window));
  EXPECT_EQ(written, ReadBytes(expected));
}

TEST_F(RunTest, StartingAtLine3Of10ConvertsLines3To9) {
  AddPictures({k640, k1024, k640, k1024, k640, "valid_greyscale.jpg", k640, k1024, k640, k1024});
  Begin();
  StartAt(3);
  RunToEnd();
  ASSERT_EQ(Outputs().size(), 7u);
  for (int i = 3; i < 10; ++i) {
    EXPECT_EQ(ReadBytes(Out(Outputs()[static_cast<std::size_t>(i - 3)])), Source(i)) << i;
  }
  EXPECT_EQ(window.pictureSelection, 9);
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
}

TEST_F(RunTest, AClickWithinTwoSecondsOfTheEndDoesNotRestart) {
  AddPictures(2);
  Begin();
  StartAt(1);
  RunToEnd();
  ASSERT_EQ(window.pictureSelection, 1);
  // The last line is still selected, so a click meant to abort, coming just too late, would
  // convert it again. Clicks at 0 and 1 second after the end are ignored without a message; the
  // one at 2 seconds counts.
  run.OnStartAbort();
  EXPECT_FALSE(run.running());
  clock.AdvanceSeconds(1);
  run.OnStartAbort();
  EXPECT_FALSE(run.running());
  EXPECT_TRUE(window.messages.empty());
  clock.AdvanceSeconds(1);
  run.OnStartAbort();
  ASSERT_TRUE(run.running());
  RunToEnd();
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg"}));
  EXPECT_EQ(ReadBytes(Out("002.jpg")), Source(1));
}

TEST_F(RunTest, AClockSetBackAfterARunDoesNotBlockTheLastLine) {
  AddPictures(2);
  Begin();
  StartAt(1);
  RunToEnd();
  // The time since the end is now about -3600 seconds, which is also less than two. The rule must
  // not take it for a recent end, or the button would stay dead for an hour.
  clock.AdvanceSeconds(-3600);  // the system clock corrected by an hour
  run.OnStartAbort();
  ASSERT_TRUE(run.running());
  RunToEnd();
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg"}));
}

TEST_F(RunTest, TheTwoSecondRuleHoldsOnlyForTheLastLine) {
  AddPictures(2);
  Begin();
  StartAt(1);
  RunToEnd();
  StartAt(0);
  EXPECT_TRUE(run.running());
}

TEST_F(RunTest, ASelectionChangeWithoutASelectedLineOnlyClearsTheRequest) {
  AddPictures(2);
  Begin();
  // -1 means no line is selected. The request must be dropped: there is no picture to show, and no
  // vanished file that would call for a rescan.
  window.SetPictureSelection(-1);
  run.RequestSelectionChange();
  Tick();
  EXPECT_FALSE(run.selectionChanged());
  EXPECT_EQ(host.selected, std::vector<int>{0});  // the first tick's alone
  EXPECT_EQ(host.browseInputCount, 0);
}

TEST_F(RunTest, AnEmptyListSavesAndCreatesTheFolderAndNothingElse) {
  Begin();
  ASSERT_FALSE(std::filesystem::exists(output));
  run.OnStartAbort();
  EXPECT_EQ(host.saveCount, 1);
  EXPECT_TRUE(std::filesystem::is_directory(output));
  EXPECT_FALSE(run.running());
  EXPECT_TRUE(window.messages.empty());
  // Nothing is running, yet an empty list doesn't count as idle.
  EXPECT_FALSE(run.IsListIdle());
  Tick();
  EXPECT_TRUE(Outputs().empty());
}

TEST_F(RunTest, AnOutputFolderThatCannotBeMadeStopsTheStart) {
  AddPictures(1);
  Begin();
  test::WriteBytes(folder / "plain-file", {1});
  for (const std::string& target : {folder / "no/parent", folder / "plain-file"}) {
    window.texts.outputFolder = target;
    window.messages.clear();
    run.OnStartAbort();
    EXPECT_FALSE(run.running()) << target;
    // The message says "this folder": its second line names it.
    EXPECT_EQ(window.messages,
              std::vector<std::string>{std::string(kNotCreatable) + "\nフォルダ【" + target + "】"})
        << target;
  }
}

TEST_F(RunTest, AnExistingOutputFolderTypedWithATrailingSlashIsAccepted) {
  std::filesystem::create_directory(output);
  AddPictures(1);
  Begin();
  window.texts.outputFolder = output + "/";
  StartAt(0);
  EXPECT_TRUE(window.messages.empty());
  ASSERT_TRUE(run.running());
  RunToEnd();
  EXPECT_EQ(Outputs(), std::vector<std::string>{"001.jpg"});
}

TEST_F(RunTest, FolderExists) {
  test::WriteBytes(folder / "file", {1});
  // The root, and a path with one or more slashes at its end, count as folders. A plain file
  // doesn't, nor does an empty path.
  EXPECT_TRUE(run.FolderExists("/"));
  EXPECT_TRUE(run.FolderExists(folder.str()));
  EXPECT_TRUE(run.FolderExists(folder.str() + "/"));
  EXPECT_TRUE(run.FolderExists(folder.str() + "//"));
  EXPECT_FALSE(run.FolderExists(folder / "file"));
  EXPECT_FALSE(run.FolderExists(folder / "missing"));
  EXPECT_FALSE(run.FolderExists(""));
}

TEST_F(RunTest, AVanishedSelectedFileMakesTheListRescan) {
  AddPictures(3);
  Begin();
  // Removing the file also changes the folder, so the host's input button sees a difference and
  // really rescans.
  std::filesystem::remove(list.path(1));
  window.SetPictureSelection(1);
  run.RequestSelectionChange();  // as a deletion asks
  Tick();
  EXPECT_EQ(host.browseInputCount, 1);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(window.pictureLines.size(), 2u);
  EXPECT_EQ(window.pictureSelection, 0);
  EXPECT_EQ(host.selected, (std::vector<int>{0, 0}));
  EXPECT_TRUE(run.selectionChanged());  // not cleared on this path: the next tick shows line 0
  Tick();
  EXPECT_FALSE(run.selectionChanged());
  EXPECT_EQ(host.selected, (std::vector<int>{0, 0, 0}));
}

TEST_F(RunTest, APictureVanishedBeforeItsPrepareStepIsSkipped) {
  settings.doQuality = 1;
  AddPictures({k640, k1024, k640});
  Begin();
  // Kept now, because the message must name this path after the file is gone.
  const std::string vanished = list.path(1);
  std::filesystem::remove(vanished);
  StartAt(0);
  RunToEnd();
  // The folder is still there, so a single missing file costs one message and the run goes on. The
  // prepare step fails before a name is chosen, so no number is lost and the third picture becomes
  // 002.jpg.
  EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(vanished)});
  // The 640 x 480 picture before it is never written again under its name.
  ASSERT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg"}));
  EXPECT_EQ(JpegSize(ReadBytes(Out("001.jpg"))), std::make_pair(640, 480));
  EXPECT_EQ(JpegSize(ReadBytes(Out("002.jpg"))), std::make_pair(640, 480));
}

TEST_F(RunTest, APictureTooLargeForTheBuffersIsSkippedAndTheRunGoesOn) {
  maxPixel = 640 * 480;
  settings.doQuality = 1;
  AddPictures({k640, k1024, k640});
  Begin();
  StartAt(0);
  RunToEnd();
  // The second line says which file, how large, and the MaxPixel that would take it.
  EXPECT_EQ(window.messages, std::vector<std::string>{std::string(kTooLarge) + "\n【" + list.path(1) +
                                                      "】は 1024 x 768 画素で、MaxPixel=786432 が必要です"});
  ASSERT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg"}));
  EXPECT_EQ(JpegSize(ReadBytes(Out("002.jpg"))), std::make_pair(640, 480));
}

TEST_F(RunTest, ACopyChecksThePictureAtTheSmallestScale) {
  // 1024 x 768 is decoded at 1/8 to prove it readable: 128 x 96 fit where 1024 x 768 would not.
  maxPixel = 640 * 480;
  AddPictures({k640, k1024});
  Begin();
  StartAt(0);
  RunToEnd();
  EXPECT_TRUE(window.messages.empty());
  ASSERT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg"}));
  EXPECT_EQ(ReadBytes(Out("002.jpg")), Source(1));
}

TEST_F(RunTest, DamagedPicturesAreSkipped) {
  settings.doQuality = 1;
  AddPictures({k1024, "random_bytes.jpg", "zero_length.jpg", "bad_width_zero.jpg",
               "soi_only.jpg", k640});
  Begin();
  StartAt(0);
  RunToEnd();
  // One read message for each damaged picture, naming it, and nothing written under its name.
  EXPECT_EQ(window.messages, (std::vector<std::string>{ReadMessage(list.path(1)),
                                                       ReadMessage(list.path(2)),
                                                       ReadMessage(list.path(3)),
                                                       ReadMessage(list.path(4))}));
  ASSERT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg"}));
  EXPECT_EQ(JpegSize(ReadBytes(Out("001.jpg"))), std::make_pair(1024, 768));
  EXPECT_EQ(JpegSize(ReadBytes(Out("002.jpg"))), std::make_pair(640, 480));
}

// Runs each failure on both ways of writing a file: true encodes the picture, false copies it. The
// user must see the same result from either.
class WriteFailureTest : public RunTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    settings.doQuality = GetParam() ? 1 : 0;  // the conversion path, or the copy
  }
};

TEST_P(WriteFailureTest, ATakenFallbackNameIsNeverWrittenOver) {
  std::filesystem::create_directory(output);
  const std::string fallback = Out("xxx.jpg");
  test::WriteBytes(fallback, {'k', 'e', 'e', 'p'});
  test::SetLastWrite(fallback, 12345);
  naming.lastNameBase = output + "/";
  naming.nameCounter = 1000;  // every counter name taken
  AddPictures(1);
  Begin();
  StartAt(0);
  RunToEnd();
  EXPECT_EQ(window.messages,
            std::vector<std::string>{CreateMessage(fallback) +
                                     "\nこの日付のファイル名はすべて使われています"});
  EXPECT_EQ(ReadBytes(fallback), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_EQ(test::LastWriteSeconds(fallback), 12345);
  EXPECT_EQ(Outputs(), std::vector<std::string>{"xxx.jpg"});
}

// A full disk used to bring one message box per picture left, none saying why: now one, with
// the system's reason and how many pictures were not converted, and the run ends. Nothing
// partial stays.
TEST_P(WriteFailureTest, AFullOutputDiskEndsTheRunAfterOneMessage) {
  const test::SmallDisk disk(output, 64);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
  // A 1024 x 768 picture of 212 KB, too large for the disk as a copy or at quality 75, then two
  // of 640 x 480 that would fit.
  AddPictures({"../photos/photo-1024x768.jpg", k640, k640});
  // One at a time: with several, the pictures after it may be written before it fails.
  run.SetWorkers(1);
  Begin();
  StartAt(0);
  RunToEnd();
  EXPECT_EQ(window.messages,
            std::vector<std::string>{CreateMessage(Out("001.jpg")) + "\n" +
                                     std::strerror(ENOSPC) +
                                     "\n変換を中止しました。残りの2個の画像は変換されていません"});
  EXPECT_TRUE(Outputs().empty());
  EXPECT_FALSE(run.running());
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
}

TEST_P(WriteFailureTest, AReadOnlyOutputFolderEndsTheRunAfterOneMessage) {
  std::filesystem::create_directory(output);
  const test::ReadOnlyMount readOnly(output);
  if (!readOnly.mounted()) GTEST_SKIP() << "a read-only bind mount needs root (CAP_SYS_ADMIN)";
  AddPictures(3);
  Begin();
  StartAt(0);
  RunToEnd();
  EXPECT_EQ(window.messages,
            std::vector<std::string>{CreateMessage(Out("001.jpg")) + "\n" +
                                     std::strerror(EROFS) +
                                     "\n変換を中止しました。残りの2個の画像は変換されていません"});
  EXPECT_TRUE(Outputs().empty());
}

INSTANTIATE_TEST_SUITE_P(CopyAndConversion, WriteFailureTest, ::testing::Bool(),
                         [](const auto& param) {
                           return std::string(param.param ? "Conversion" : "Copy");
                         });

TEST_F(RunTest, APictureWiderThan4To3KeepsItsProportionsWhenReduced) {
  maxPixel = 1280 * 960;
  settings.doResize = 1;
  window.SelectListText(ControlId::SizeList, "320x240");
  AddPictures({"valid_16x9_1280x720.jpg"});
  Begin();
  StartAt(0);
  RunToEnd();
  ASSERT_EQ(Outputs(), std::vector<std::string>{"001.jpg"});
  EXPECT_EQ(JpegSize(ReadBytes(Out("001.jpg"))),
            std::make_pair(320, 180));
}

TEST_F(RunTest, IsListIdleFollowsTheRunStates) {
  AddPictures(2);
  Begin();
  EXPECT_TRUE(run.IsListIdle());
  StartAt(0);
  EXPECT_FALSE(run.IsListIdle());
  RunToEnd();
  EXPECT_TRUE(run.IsListIdle());
}

TEST_F(RunTest, TheProgressBarCountsThePicturesDone) {
  AddPictures(12, k1024);
  Begin();
  StartAt(2);
  EXPECT_EQ(window.progressMaximum, 10);
  window.progressPositions.clear();
  RunToEnd();
  // Up to every picture of the run, never back, then empty once the run is over.
  ASSERT_GE(window.progressPositions.size(), 2u);
  EXPECT_TRUE(std::is_sorted(window.progressPositions.begin(), window.progressPositions.end() - 1));
  EXPECT_EQ(window.progressPositions.end()[-2], 10);
  EXPECT_EQ(window.progressPositions.back(), 0);
  EXPECT_EQ(Outputs().size(), 10u);
}

// The run takes the folders and options when it starts: a change in the form applies to the
// next run, not to the pictures left in this one.
TEST_F(RunTest, TheRunKeepsTheFoldersAndOptionsItStartedWith) {
  settings.doResize = 1;
  window.SelectListText(ControlId::SizeList, "320x240");
  AddPictures(20, k1024);
  Begin();
  StartAt(0);
  const std::string other = folder / "other";
  window.texts.outputFolder = settings.outputFolder = other;
  settings.prefix = window.texts.prefix = "new";
  settings.doResize = 0;
  settings.doQuality = 1;
  window.SelectListText(ControlId::QualityList, "95");
  RunToEnd();
  EXPECT_FALSE(std::filesystem::exists(other));
  ASSERT_EQ(Outputs().size(), 20u);
  for (const std::string& name : Outputs()) {
    const Bytes written = ReadBytes(Out(name));
    EXPECT_EQ(JpegSize(written), std::make_pair(320, 240)) << name;
    EXPECT_TRUE(JpegComment(written)->ends_with(" Q=75  ")) << name;
  }
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(RunTest, AnAbortStartsNoFurtherPictureAndFinishesThoseUnderWay) {
  settings.doGamma = settings.doResize = 1;
  window.SelectListText(ControlId::SizeList, "640x480");
  AddPictures(30, k1024);
  Begin();
  StartAt(0);
  run.OnStartAbort();
  const int started = run.startedCount();
  EXPECT_EQ(host.saveCount, 2);  // an abort saves the settings too
  // The button comes back when the last picture under way is done, not at the press.
  EXPECT_TRUE(run.running());
  EXPECT_TRUE(run.stopping());
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kAbort);
  RunToEnd();
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
  EXPECT_EQ(window.progressPosition, 0);
  EXPECT_LT(started, 30);
  // Each picture under way was written whole, and nothing else is in the folder.
  ASSERT_EQ(Outputs().size(), static_cast<std::size_t>(started));
  for (const std::string& name : Outputs()) {
    EXPECT_EQ(JpegSize(ReadBytes(Out(name))), std::make_pair(640, 480)) << name;
  }
  EXPECT_TRUE(run.IsListIdle());
}

// Messages one at a time in list order whatever the number of workers; while one is open no
// picture is started and the ticks inside its loop leave the run alone; after OK the run goes on.
TEST_F(RunTest, MessagesComeInListOrderAndNoPictureStartsWhileOneIsOpen) {
  settings.doQuality = 1;
  AddPictures({k1024, k1024, "random_bytes.jpg", k1024, k1024, k1024, "soi_only.jpg", k1024,
               k1024, k1024, k1024, k1024});
  Begin();
  std::vector<int> startedInside;
  std::vector<int> startedAfterTicks;
  window.onMessage = [&](const std::string&) {
    WaitForPicturesUnderWay();
    startedInside.push_back(run.startedCount());
    run.OnTimer();  // the nested loop's ticks
    run.OnTimer();
    WaitForPicturesUnderWay();
    startedAfterTicks.push_back(run.startedCount());
    EXPECT_FALSE(run.IsListIdle());
  };
  StartAt(0);
  RunToEnd();
  EXPECT_EQ(window.messages,
            (std::vector<std::string>{ReadMessage(list.path(2)), ReadMessage(list.path(6))}));
  EXPECT_EQ(startedAfterTicks, startedInside);
  EXPECT_EQ(Outputs().size(), 10u);
}

// The card taken out while a message is open: the next picture finds no folder, says so once
// and ends the run; the pictures under way were written.
TEST_F(RunTest, ACardTakenOutDuringARunEndsItAfterOneMessage) {
  settings.doQuality = 1;
  std::vector<std::string> pictures(30, k640);
  pictures[0] = "random_bytes.jpg";
  AddPictures(pictures);
  Begin();
  const std::vector<std::string> paths = [&] {
    std::vector<std::string> all;
    for (int i = 0; i < list.count(); ++i) all.push_back(list.path(i));
    return all;
  }();
  int startedAtRemoval = -1;
  window.onMessage = [&](const std::string&) {
    if (startedAtRemoval >= 0) return;
    WaitForPicturesUnderWay();
    startedAtRemoval = run.startedCount();
    std::filesystem::remove_all(input);
  };
  StartAt(0);
  RunToEnd();
  std::vector<std::string> expected{ReadMessage(paths[0])};
  if (startedAtRemoval < 30) expected.push_back(ReadMessage(paths[startedAtRemoval]));
  EXPECT_EQ(window.messages, expected);
  EXPECT_EQ(Outputs().size(), static_cast<std::size_t>(startedAtRemoval - 1));
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
  EXPECT_FALSE(window.controlVisible[ControlId::StatusOverlay]);
}

// The output's card taken out while a message is open: the next write finds no folder, says so
// with the system's reason and how many pictures were left, and ends the run.
TEST_F(RunTest, AnOutputCardTakenOutDuringARunEndsItAfterOneMessage) {
  settings.doQuality = 1;
  std::vector<std::string> pictures(30, k640);
  pictures[0] = "random_bytes.jpg";
  AddPictures(pictures);
  Begin();
  const std::string firstPath = list.path(0);
  const std::string elsewhere = folder / "elsewhere";
  int startedAtRemoval = -1;
  window.onMessage = [&](const std::string&) {
    if (startedAtRemoval >= 0) return;
    WaitForPicturesUnderWay();
    startedAtRemoval = run.startedCount();
    std::filesystem::rename(output, elsewhere);
  };
  StartAt(0);
  RunToEnd();
  std::vector<std::string> expected{ReadMessage(firstPath)};
  if (startedAtRemoval < 30) {
    // The unreadable first picture took no name: the k-th picture is named k.
    expected.push_back(CreateMessage(output + FormatText("/%03d.jpg", startedAtRemoval)) + "\n" +
                       std::strerror(ENOENT) +
                       FormatText("\n変換を中止しました。残りの%d個の画像は変換されていません",
                                  30 - startedAtRemoval - 1));
  }
  EXPECT_EQ(window.messages, expected);
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_EQ(test::FolderNames(elsewhere).size(), static_cast<std::size_t>(startedAtRemoval - 1));
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
}

TEST_F(RunTest, ARescanDuringARunLeavesTheRunsPicturesAlone) {
  AddPictures({k640, k1024});
  Begin();
  const Bytes first = Source(0);
  const Bytes second = Source(1);
  StartAt(0);
  // A new picture sorting first arrives, and the input button rescans during the run.
  test::PlacePicture("valid_greyscale.jpg", input + "/0NEW.JPG", kSourceTime);
  host.OnBrowseInput();
  ASSERT_EQ(list.count(), 3);
  RunToEnd();
  ASSERT_EQ(Outputs().size(), 2u);
  EXPECT_EQ(ReadBytes(Out("001.jpg")), first);
  EXPECT_EQ(ReadBytes(Out("002.jpg")), second);
}

// The window's exit during a run: the pictures under way finish, nothing half-written stays.
TEST_F(RunTest, EndingDuringARunLeavesOnlyWholeFiles) {
  settings.doQuality = 1;
  AddPictures(30, k1024);
  Begin();
  StartAt(0);
  // Ended once a picture is done, so that others are under way and the folder has files to check.
  for (int guard = 0; run.doneCount() == 0 && guard < 100; ++guard) {
    run.WaitForRunProgress(std::chrono::seconds(10));
  }
  run.EndAndWait();
  EXPECT_FALSE(run.running());
  const int started = static_cast<int>(Outputs().size());
  EXPECT_GT(started, 0);
  EXPECT_LT(started, 30);
  for (const std::string& name : Outputs()) {
    EXPECT_EQ(JpegSize(ReadBytes(Out(name))), std::make_pair(1024, 768)) << name;
  }
}

}  // namespace
}  // namespace kob
