// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/colour.h"
#include "picture/jpeg_reader.h"
#include "picture/jpeg_writer.h"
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
constexpr const char* kStart = "変換開始";
constexpr const char* kAbort = "中断";
constexpr const char* kNotCreatable = "親フォルダがないため、このフォルダを作成できません";
constexpr const char* kTooLarge = "このサイズの画像ファイルはサポートしていません";

std::string ReadMessage(const std::string& path) {
  return std::string("JPEGファイル【").append(path).append("】を読み込めませんでした");
}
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
  }

  // Pictures PIC00001.JPG ... in the card folder, copies of the corpus files given.
  void AddPictures(const std::vector<std::string>& corpusNames) {
    for (const std::string& name : corpusNames) {
      const int n = ++pictureCount;
      const std::string path = input + test::Numbered(n < 10 ? "/PIC0000" : "/PIC000", n);
      test::PlacePicture(name, path, kSourceTime + 60 * n);
    }
  }
  void AddPictures(int n, const std::string& corpusName = k640) {
    AddPictures(std::vector<std::string>(static_cast<std::size_t>(n), corpusName));
  }

  // The form's first paint and first tick.
  void Begin() {
    ASSERT_TRUE(buffers.Allocate(maxPixel));
    run.OnTimer();
  }
  void Tick() {
    clock.nowMilliseconds += 100;
    run.OnTimer();
    ++ticks;
  }
  void RunToEnd() {
    for (int guard = 0; run.running() && guard < 10000; ++guard) Tick();
    ASSERT_FALSE(run.running());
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
  WorkBuffers buffers;
  test::RecordingHost host{window, settings};
  ConversionRun run{window, files, clock, settings, list, naming, buffers, host};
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

TEST_F(RunTest, ATickInsideTheLimitMessageOfTheFirstScanDoesNotScanAgain) {
  for (int i = 0; i < kMaxPictures + 1; ++i) {
    ASSERT_TRUE(test::WriteBytes(input + "/" + test::Numbered("F", i), {0xFF}));
  }
  int depth = 0;
  window.onMessage = [&](const std::string&) {
    if (++depth == 1) run.OnTimer();  // the nested loop's tick
  };
  Begin();
  EXPECT_EQ(window.messages, std::vector<std::string>{"一度に変換できる画像は９９９個までです"});
  EXPECT_EQ(list.count(), kMaxPictures);
  EXPECT_EQ(window.pictureSelection, 0);
}

struct FirstScanCase {
  const char* name;
  const char* inputFolder;  // under the test's folder, which holds "card" and no "no-card"
  bool missing;
};

void PrintTo(const FirstScanCase& c, std::ostream* out) { *out << c.name; }

class FirstScanTest : public RunTest, public ::testing::WithParamInterface<FirstScanCase> {};

// A card not inserted is said once at the first scan, whatever the ticks inside the message or
// the rescans after it; an existing folder without pictures gives no word.
TEST_P(FirstScanTest, AMissingInputFolderIsSaidOnce) {
  settings.inputFolder = folder / GetParam().inputFolder;
  const std::vector<std::string> expected =
      GetParam().missing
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
                                                         false}),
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
  EXPECT_EQ(ticks, 6);  // two ticks a picture
  EXPECT_TRUE(clock.pauses.empty());  // a copy no longer holds the window
  EXPECT_EQ(window.overlayTexts, (std::vector<std::string>(3, "コピー中")));
  EXPECT_FALSE(window.controlVisible[ControlId::StatusOverlay]);
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
  EXPECT_EQ(window.pictureSelection, 2);
  EXPECT_EQ(run.nextIndex(), 0);
  EXPECT_EQ(window.pointer, PointerShape::Arrow);
  EXPECT_EQ(window.progressPosition, 0);
  EXPECT_TRUE(window.messages.empty());
}

// The pane shows the picture being converted as it is decoded: a large turned picture that is
// reduced is still as stored then (it is turned after its first reduction), so the pane is told
// to turn it; a small one is turned already.
TEST_F(RunTest, ThePaneIsToldWhatIsLeftOfTheTurn) {
  settings.doResize = 1;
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
  // Per picture: shown as decoded, then a reload after the prepare half and the write half.
  EXPECT_EQ(host.needReloadHistory, (std::vector<bool>{false, true, true, false, true, true}));
  EXPECT_EQ(host.orientations, (std::vector<int>{6, 1, 1, 1, 1, 1}));
  EXPECT_EQ(JpegSize(ReadBytes(Out("001.jpg"))), std::make_pair(240, 320));
}

TEST_F(RunTest, EachStepLeavesThePreviewToDecodeAgain) {
  settings.doQuality = 1;  // re-encoded: the pane shows the picture the conversion decoded
  AddPictures(1);
  Begin();
  window.pointerHistory.clear();
  StartAt(0);
  Tick();
  EXPECT_TRUE(run.prepared());
  EXPECT_EQ(host.refreshes, std::vector<bool>{false});
  EXPECT_EQ(host.needReloadHistory, (std::vector<bool>{false, true}));
  Tick();
  EXPECT_EQ(host.needReloadHistory, (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(run.running());
  // The decode shows the wait pointer; each step then the small hourglass until it is done.
  using enum PointerShape;
  EXPECT_EQ(window.pointerHistory,
            (std::vector<PointerShape>{Wait, Arrow, AppStarting, Arrow, AppStarting, Arrow}));
}

struct SizeCase {
  const char* sizeLine;
  bool copied;
  int width;
  int height;
  int progressRange;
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
  Tick();
  EXPECT_EQ(window.progressMaximum, c.progressRange);
  Tick();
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
    EXPECT_EQ(window.overlayTexts, std::vector<std::string>{"画像出力中"});
  }
}

INSTANTIATE_TEST_SUITE_P(SizeLadder, ReductionTest,
                         ::testing::Values(SizeCase{"800x600", true, 640, 480, 0},
                                           SizeCase{"640x480", true, 640, 480, 0},
                                           // three steps: 640 to 480, 400, 320
                                           SizeCase{"320x240", false, 320, 240, 18}),
                         [](const auto& param) { return std::string(param.param.sizeLine); });

TEST_F(RunTest, TheCommentCarriesThePictureDateAndTheCentury) {
  settings.doQuality = 1;
  settings.prefix = window.texts.prefix = "YYMMDD-###";
  AddPictures(2);
  Begin();
  // The dates of two cards of other years, on the same real files.
  list.Replace({{list.path(0), {70, 1, 1, 9, 0, 0}}, {list.path(1), {3, 3, 5, 9, 7, 2}}},
               list.folderSignature());
  StartAt(0);
  RunToEnd();
  ASSERT_EQ(Outputs(), (std::vector<std::string>{"030305-001.jpg", "700101-001.jpg"}));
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
  EXPECT_EQ(window.overlayTexts, (std::vector<std::string>{"彩度変換中", "画像出力中"}));
  EXPECT_GE(window.pullCount, 2);  // the gamma tables are built after the form's data exchange
  EXPECT_TRUE(clock.pauses.empty());  // only a copy pauses the window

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

TEST_F(RunTest, ThePreviewSeesTheFullQualityDecodeBeforeTheGamma) {
  settings.doGamma = 1;
  window.SelectListText(ControlId::GammaRedList, "1.80");
  AddPictures(1);
  Begin();
  PictureBuffer decoded;
  ASSERT_TRUE(decoded.Allocate(kDefaultMaxPixel));
  ASSERT_EQ(ReadJpegFile(list.path(0), decoded, false, window), JpegReadResult::Loaded);
  const std::size_t bytes = static_cast<std::size_t>(decoded.width()) * decoded.height() * 3;
  bool sameAsDecode = false;
  host.onRefresh = [&] {
    sameAsDecode = buffers.sourcePicture.width() == decoded.width() &&
                   std::equal(decoded.pixels(), decoded.pixels() + bytes,
                              buffers.sourcePicture.pixels());
  };
  StartAt(0);
  Tick();
  EXPECT_EQ(host.refreshes, std::vector<bool>{false});
  EXPECT_TRUE(sameAsDecode);
  EXPECT_FALSE(std::equal(decoded.pixels(), decoded.pixels() + bytes,
                          buffers.sourcePicture.pixels()));  // corrected in place afterwards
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
  EXPECT_EQ(ticks, 14);
  EXPECT_EQ(window.pictureSelection, 9);
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
}

TEST_F(RunTest, AbortBetweenTheStepsDropsThePreparedPicture) {
  AddPictures({k640, k640, k1024, k640, k1024});
  Begin();
  StartAt(2);
  Tick();
  ASSERT_TRUE(run.prepared());
  window.focus.reset();
  run.OnStartAbort();
  EXPECT_EQ(host.saveCount, 2);  // an abort saves the settings too
  EXPECT_EQ(window.focus, ControlId::PictureList);
  EXPECT_FALSE(run.running());
  EXPECT_FALSE(run.prepared());
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
  EXPECT_EQ(window.progressPosition, 0);
  EXPECT_EQ(window.pictureSelection, 2);
  Tick();
  EXPECT_TRUE(Outputs().empty());

  run.OnStartAbort();  // starts again from the selected picture
  RunToEnd();
  ASSERT_EQ(Outputs().size(), 3u);
  EXPECT_EQ(ReadBytes(Out("001.jpg")), Source(2));
  EXPECT_EQ(ReadBytes(Out("003.jpg")), Source(4));
}

TEST_F(RunTest, AbortRightAfterAWriteConvertsThatPictureAgain) {
  AddPictures({k640, k1024, k640});
  Begin();
  StartAt(1);
  Tick();
  Tick();
  run.OnStartAbort();
  EXPECT_EQ(Outputs(), std::vector<std::string>{"001.jpg"});
  EXPECT_EQ(window.pictureSelection, 1);
  run.OnStartAbort();
  RunToEnd();
  ASSERT_EQ(Outputs().size(), 3u);
  EXPECT_EQ(ReadBytes(Out("002.jpg")), Source(1));
  EXPECT_EQ(ReadBytes(Out("003.jpg")), Source(2));
}

TEST_F(RunTest, AClickWithinTwoSecondsOfTheEndDoesNotRestart) {
  AddPictures(2);
  Begin();
  StartAt(1);
  RunToEnd();
  ASSERT_EQ(window.pictureSelection, 1);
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

TEST_F(RunTest, ASizeChosenBetweenTheStepsAppliesFromTheNextPicture) {
  settings.doResize = 1;
  window.SelectListText(ControlId::SizeList, "320x240");
  AddPictures({k640, k1024});
  Begin();
  StartAt(0);
  Tick();
  // The user picks another size and clicks a larger picture, which the preview decodes.
  window.SelectListText(ControlId::SizeList, "160x120");
  window.SetPictureSelection(1);
  ASSERT_EQ(ReadJpegFile(list.path(1), buffers.sourcePicture, true, window),
            JpegReadResult::Loaded);
  run.OnPictureSelChange();
  RunToEnd();
  ASSERT_EQ(Outputs().size(), 2u);
  EXPECT_EQ(JpegSize(ReadBytes(Out("001.jpg"))), std::make_pair(320, 240));
  EXPECT_EQ(JpegSize(ReadBytes(Out("002.jpg"))), std::make_pair(160, 120));
}

TEST_F(RunTest, TheResizeButtonBetweenTheStepsAppliesFromTheNextPicture) {
  settings.doResize = 1;
  window.SelectListText(ControlId::SizeList, "320x240");
  AddPictures(2);
  Begin();
  StartAt(0);
  Tick();
  settings.doResize = 0;
  RunToEnd();
  ASSERT_EQ(Outputs().size(), 2u);
  EXPECT_EQ(JpegSize(ReadBytes(Out("001.jpg"))), std::make_pair(320, 240));
  EXPECT_EQ(ReadBytes(Out("002.jpg")), Source(1));
}

TEST_F(RunTest, TheListsAndThePatternAreReadAgainByTheWriteStep) {
  AddPictures(1);
  Begin();
  StartAt(0);
  Tick();
  // Between the two steps the user turns the quality on and another pattern is taken in.
  settings.doQuality = 1;
  window.SelectListText(ControlId::QualityList, "95");
  settings.prefix = "trip";
  Tick();
  ASSERT_EQ(Outputs(), std::vector<std::string>{"trip001.jpg"});
  const std::optional<std::string> comment = JpegComment(ReadBytes(Out("trip001.jpg")));
  ASSERT_TRUE(comment);
  EXPECT_TRUE(comment->ends_with(" S=1.00 Q=95  ")) << *comment;
}

TEST_F(RunTest, ASelectionChangeWithoutASelectedLineOnlyClearsTheRequest) {
  AddPictures(2);
  Begin();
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
    EXPECT_EQ(window.messages, std::vector<std::string>{kNotCreatable}) << target;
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
  const std::string vanished = list.path(1);
  std::filesystem::remove(vanished);
  StartAt(0);
  RunToEnd();
  EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(vanished)});
  // The 640 x 480 picture before it is never written again under its name.
  ASSERT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg"}));
  EXPECT_EQ(JpegSize(ReadBytes(Out("001.jpg"))), std::make_pair(640, 480));
  EXPECT_EQ(JpegSize(ReadBytes(Out("002.jpg"))), std::make_pair(640, 480));
}

TEST_F(RunTest, ACardTakenOutDuringARunEndsItAfterOneMessage) {
  settings.doQuality = 1;
  AddPictures({k640, k640, k640, k640});
  Begin();
  StartAt(0);
  Tick();  // prepare 0
  Tick();  // write 0
  const std::string next = list.path(1);
  std::filesystem::remove_all(input);
  RunToEnd();
  EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(next)});
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], "変換開始");
  EXPECT_EQ(Outputs(), std::vector<std::string>{"001.jpg"});
}

TEST_F(RunTest, APictureTooLargeForTheBuffersIsSkippedAndTheRunGoesOn) {
  maxPixel = 640 * 480;
  settings.doQuality = 1;
  AddPictures({k640, k1024, k640});
  Begin();
  StartAt(0);
  RunToEnd();
  EXPECT_EQ(window.messages, std::vector<std::string>{kTooLarge});
  ASSERT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg"}));
  EXPECT_EQ(JpegSize(ReadBytes(Out("002.jpg"))), std::make_pair(640, 480));
}

TEST_F(RunTest, ACopyChecksThePictureAtTheSmallestScaleAndShowsItAsThePreviewDoes) {
  // 1024 x 768 is decoded at 1/8 to prove it readable: 128 x 96 fit where 1024 x 768 would not.
  maxPixel = 640 * 480;
  AddPictures({k640, k1024});
  Begin();
  StartAt(0);
  RunToEnd();
  EXPECT_TRUE(window.messages.empty());
  ASSERT_EQ(Outputs(), (std::vector<std::string>{"001.jpg", "002.jpg"}));
  EXPECT_EQ(ReadBytes(Out("002.jpg")), Source(1));
  // Each copied picture is shown by the pane's own decode, not from the small one.
  EXPECT_EQ(host.needReloadHistory, (std::vector<bool>{true, true, true, true, true, true}));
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

TEST_F(RunTest, ACopyWhoseSourceVanishedBetweenTheStepsIsReported) {
  AddPictures(2);
  Begin();
  StartAt(0);
  Tick();
  const std::string vanished = list.path(0);
  std::filesystem::remove(vanished);
  Tick();
  EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(vanished)});
  EXPECT_TRUE(Outputs().empty());
  RunToEnd();
  ASSERT_EQ(Outputs(), std::vector<std::string>{"002.jpg"});
  EXPECT_EQ(ReadBytes(Out("002.jpg")), Source(1));
}

class WriteFailureTest : public RunTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    settings.doQuality = GetParam() ? 1 : 0;  // the conversion path, or the copy
  }
};

TEST_P(WriteFailureTest, AMissingOutputFolderIsReportedAndTheRunGoesOn) {
  AddPictures(2);
  Begin();
  StartAt(0);
  Tick();
  std::filesystem::remove_all(output);
  Tick();
  // The system's reason on a second line.
  EXPECT_EQ(window.messages, std::vector<std::string>{CreateMessage(Out("001.jpg")) + "\n" +
                                                      std::strerror(ENOENT)});
  std::filesystem::create_directory(output);
  RunToEnd();
  EXPECT_EQ(Outputs(), std::vector<std::string>{"002.jpg"});
}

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

// The card taken out after a picture was prepared: the conversion still has the picture in memory
// and writes it, the copy finds no file and says so; the next picture finds no folder, says so
// and ends the run.
TEST_P(WriteFailureTest, ACardTakenOutBetweenTheHalvesEndsTheRun) {
  AddPictures(4);
  Begin();
  StartAt(0);
  Tick();  // prepare 0
  const std::string first = list.path(0);
  const std::string next = list.path(1);
  std::filesystem::remove_all(input);
  RunToEnd();
  if (GetParam()) {
    EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(next)});
    EXPECT_EQ(Outputs(), std::vector<std::string>{"001.jpg"});
  } else {
    EXPECT_EQ(window.messages, (std::vector<std::string>{ReadMessage(first), ReadMessage(next)}));
    EXPECT_TRUE(Outputs().empty());
  }
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
}

INSTANTIATE_TEST_SUITE_P(CopyAndConversion, WriteFailureTest, ::testing::Bool(),
                         [](const auto& param) {
                           return std::string(param.param ? "Conversion" : "Copy");
                         });

// The window reads the options again for the write half, and the prepare half of a picture that
// was to be copied left the output area alone: an option turned on in between must still encode
// that picture, exactly as when it was on from the start.
TEST_F(RunTest, AnOptionTurnedOnBetweenTheStepsEncodesThePreparedPicture) {
  AddPictures({k1024});
  Begin();
  int ConversionSettings::*const options[] = {&ConversionSettings::doQuality,
                                              &ConversionSettings::doSaido};
  for (int ConversionSettings::*const option : options) {
    std::vector<Bytes> written;
    for (const bool turnedOnBetween : {false, true}) {
      std::filesystem::remove_all(output);
      settings.doQuality = settings.doSaido = 0;
      settings.*option = turnedOnBetween ? 0 : 1;
      StartAt(0);
      Tick();  // prepare 0
      settings.*option = 1;
      RunToEnd();
      ASSERT_EQ(Outputs(), std::vector<std::string>{"001.jpg"});
      written.push_back(ReadBytes(Out("001.jpg")));
      naming = OutputNaming{};
      clock.AdvanceSeconds(10);  // past the two seconds in which a click does not restart
    }
    EXPECT_NE(written[0], Source(0));
    EXPECT_EQ(written[1], written[0]);
  }
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(RunTest, ThePreparedPictureKeepsItsOwnPathThroughARescan) {
  AddPictures({k640, k1024});
  Begin();
  const Bytes first = Source(0);
  StartAt(0);
  Tick();
  // A new picture sorting first arrives, and the input button rescans between the steps.
  test::PlacePicture("valid_greyscale.jpg", input + "/0NEW.JPG", kSourceTime);
  host.OnBrowseInput();
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(run.nextIndex(), 0);
  Tick();
  EXPECT_EQ(ReadBytes(Out("001.jpg")), first);
  RunToEnd();  // and goes on from line 0 of the new list
  ASSERT_EQ(Outputs().size(), 4u);
  EXPECT_EQ(ReadBytes(Out("002.jpg")), Source(0));
  EXPECT_EQ(ReadBytes(Out("004.jpg")), Source(2));
}

TEST_F(RunTest, ARescanThatEmptiesTheListEndsTheRun) {
  AddPictures(2);
  Begin();
  StartAt(0);
  for (int i = 0; i < list.count(); ++i) std::filesystem::remove(list.path(i));
  host.OnBrowseInput();
  ASSERT_EQ(list.count(), 0);
  Tick();
  EXPECT_FALSE(run.running());
  EXPECT_EQ(window.controlTexts[ControlId::StartAbort], kStart);
  EXPECT_TRUE(Outputs().empty());
}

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

TEST_F(RunTest, TicksDuringAStepMessageLeaveTheRunAlone) {
  AddPictures({k640, k640});
  Begin();
  std::filesystem::remove(list.path(0));
  bool idleDuringMessage = true;
  bool busyDuringMessage = false;
  window.onMessage = [&](const std::string&) {
    busyDuringMessage = run.busy();
    idleDuringMessage = run.IsListIdle();
    run.OnTimer();  // the nested loop's tick
    run.OnTimer();
  };
  StartAt(0);
  Tick();
  EXPECT_TRUE(busyDuringMessage);
  EXPECT_FALSE(idleDuringMessage);
  EXPECT_TRUE(run.prepared());
  EXPECT_EQ(run.preparedIndex(), 0);
  EXPECT_EQ(run.nextIndex(), 1);
  window.onMessage = nullptr;
  RunToEnd();
  EXPECT_EQ(Outputs(), std::vector<std::string>{"001.jpg"});
}

TEST_F(RunTest, AnAbortDuringAStepMessageDropsThatPicture) {
  AddPictures({k640, k640});
  Begin();
  std::filesystem::remove(list.path(0));
  window.onMessage = [&](const std::string&) { run.OnStartAbort(); };
  StartAt(0);
  Tick();
  EXPECT_FALSE(run.running());
  EXPECT_FALSE(run.prepared());
  EXPECT_TRUE(run.IsListIdle());  // a deletion is possible again
}

TEST_F(RunTest, IsListIdleFollowsTheRunStates) {
  AddPictures(2);
  Begin();
  EXPECT_TRUE(run.IsListIdle());
  StartAt(0);
  EXPECT_FALSE(run.IsListIdle());  // waiting to prepare
  Tick();
  EXPECT_FALSE(run.IsListIdle());  // waiting to write
  RunToEnd();
  EXPECT_TRUE(run.IsListIdle());
}

}  // namespace
}  // namespace kob
