// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <QImage>
#include <QMessageBox>
#include <QListWidget>

#include <gtest/gtest.h>

#include "picture/colour.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "picture/preview_renderer.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/ui/ui_test_support.h"
#include "ui/preview_pane.h"

namespace kob::test {
namespace {

// The message of a picture too large for MaxPixel, with its second line that names the file.
std::string TooLargeMessage(const std::string& path, int width, int height, int maxPixel) {
  return "このサイズの画像ファイルはサポートしていません\n【" + path + "】は " + std::to_string(width) +
         " x " + std::to_string(height) + " 画素で、MaxPixel=" + std::to_string(maxPixel) +
         " が必要です";
}

std::string ReadMessage(const std::string& path) {
  return "JPEGファイル【" + path + "】を読み込めませんでした";
}

struct SamplingCase {
  const char* name;
  int width;
  int height;
};

void PrintTo(const SamplingCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class PreviewSamplingTest : public UiTest, public ::testing::WithParamInterface<SamplingCase> {};

// The pane shows the fast decode sampled at ((W x x) / 320, (H x y) / 240), rows counted from
// the bottom in both pictures, exactly when no correction is on.
TEST_P(PreviewSamplingTest, ThePaneShowsTheNearestSourcePixels) {
  const SamplingCase& c = GetParam();
  WriteProfile();
  const std::string path = AddPicture("a.jpg", c.width, c.height);
  StartAndScan();
  const QImage& shown = view().previewPane()->image();
  ASSERT_EQ(shown.size(), QSize(320, 240));

  RecordingWindowSystem messages;
  PictureBuffer source;
  ASSERT_TRUE(source.Allocate(c.width * c.height));
  ASSERT_EQ(ReadJpegFile(path, source, true, messages), JpegReadResult::Loaded);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int sy = (c.height * y) / 240;
      const int sx = (c.width * x) / 320;
      const std::uint8_t* bgr = source.pixels() + (sy * c.width + sx) * 3;
      const QRgb pixel = shown.pixel(x, 239 - y);
      ASSERT_EQ(qBlue(pixel), bgr[0]) << x << "," << y;
      ASSERT_EQ(qGreen(pixel), bgr[1]) << x << "," << y;
      ASSERT_EQ(qRed(pixel), bgr[2]) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PreviewSamplingTest,
                         ::testing::Values(SamplingCase{"every_second_pixel", 640, 480},
                                           SamplingCase{"two_by_two_blocks", 160, 120},
                                           SamplingCase{"portrait_squeezed", 480, 640},
                                           SamplingCase{"one_pixel", 1, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// A phone picture stored sideways previews upright, as the conversion will write it; with
// AutoRotate=0 it previews as stored.
TEST_F(UiTest, ASidewaysPictureIsPreviewedUpright) {
  for (const bool autoRotate : {true, false}) {
    WriteProfile(autoRotate ? std::vector<std::string>{} : std::vector<std::string>{"AutoRotate=0"});
    const auto quadrants = [](int x, int y) {
      return x < 320 ? (y < 240 ? Rgb{255, 0, 0} : Rgb{0, 0, 255})
                     : (y < 240 ? Rgb{0, 255, 0} : Rgb{255, 255, 255});
    };
    ExifBlockContent exif;
    exif.ifd0.push_back(ShortField(exif.order, tiff_tag::kOrientation, 6));
    const std::vector<std::uint8_t> jpeg = EncodeTestJpeg(640, 480, quadrants, {.fullChroma = true});
    ASSERT_TRUE(WriteBytes(card + "/IMG_0001.jpg",
                           WithHeadSegments(jpeg, {JpegSegment(0xE1, SegmentPayload(
                                                                        std::string("Exif\0\0", 6),
                                                                        MakeExifBlock(exif)))})));
    StartAndScan();
    const QImage& shown = view().previewPane()->image();
    ASSERT_EQ(shown.size(), QSize(320, 240));
    // Turned a quarter clockwise, the stored bottom-left (blue) is the top-left, and the stored
    // top-left (red) the top-right.
    const QColor topLeft = shown.pixelColor(10, 10);
    const QColor topRight = shown.pixelColor(310, 10);
    if (autoRotate) {
      EXPECT_GT(topLeft.blue(), 200);
      EXPECT_GT(topRight.red(), 200);
      EXPECT_LT(topRight.green(), 60);
    } else {
      EXPECT_GT(topLeft.red(), 200);
      EXPECT_LT(topLeft.blue(), 60);
      EXPECT_GT(topRight.green(), 200);
    }
  }
}

// A picture far wider than the ladder's start previews from a decode at a reduced scale, within
// the default MaxPixel that its full size exceeds.
TEST_F(UiTest, ALargePictureIsPreviewedFromAReducedDecode) {
  WriteProfile();
  AddPicture("IMG_0001.jpg", 4000, 3000);
  StartAndScan();
  EXPECT_TRUE(modals.messages.empty());
  EXPECT_EQ(view().buffers().sourcePicture.width(), 500);  // 1/8 is still 500 x 375
  EXPECT_EQ(view().buffers().sourcePicture.height(), 375);
  EXPECT_FALSE(view().previewPane()->image().isNull());
}

// A run corrects the picture in place; the next computation decodes the selected picture again
// instead of correcting the corrected one.
TEST_F(UiTest, AfterARunThePreviewIsComputedFromAFreshDecode) {
  WriteProfile({"DoGamma=1", "Gamma_R=0"});  // red "1.80"
  AddPicture("a.jpg", 320, 240);
  const std::string last = AddPicture("b.jpg", 320, 240);
  StartAndScan();
  Click(ControlId::StartAbort);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }));
  ASSERT_EQ(view().windowSystem().PictureSelection(), 1);
  Click(ControlId::SaturationButton);
  Click(ControlId::SaturationButton);

  RecordingWindowSystem messages;
  PictureBuffer source;
  ASSERT_TRUE(source.Allocate(320 * 240));
  ASSERT_EQ(ReadJpegFile(last, source, true, messages), JpegReadResult::Loaded);
  const GammaTables tables = BuildGammaTables(1.80, 1.00, 1.00);
  PreviewRenderer expected;
  ASSERT_TRUE(expected.Render(source, &tables, nullptr));
  const QImage& shown = view().previewPane()->image();
  ASSERT_EQ(shown.size(), QSize(320, 240));
  for (int y = 0; y < 240; ++y) {
    ASSERT_EQ(std::memcmp(shown.constScanLine(239 - y), expected.pixels() + y * 960, 960), 0) << y;
  }
}

TEST_F(UiTest, WithAnEmptyListNothingIsDrawn) {
  WriteProfile();
  StartAndScan();
  Click(ControlId::GammaButton);
  Click(ControlId::SaturationButton);
  EXPECT_TRUE(view().previewPane()->image().isNull());
  EXPECT_EQ(view().previewComputations(), 0);
}

TEST_F(UiTest, SaturationOnChangesThePreview) {
  WriteProfile({"Saido=0"});  // "5.00"
  AddPicture("a.jpg", 320, 240);
  StartAndScan();
  const QImage plain = view().previewPane()->image();
  Click(ControlId::SaturationButton);
  EXPECT_NE(view().previewPane()->image(), plain);
  Click(ControlId::SaturationButton);
  EXPECT_EQ(view().previewPane()->image(), plain);
}

// A picture too large or damaged used to end the program; now it is reported and the pane keeps
// the picture it showed.
// (A picture wider than 1024 is previewed from a decode at 3/8 or less, so here the buffers are
// made too small for even that.)
TEST_F(UiTest, LargeAndDamagedPicturesAreReportedAndThePaneKeepsItsPicture) {
  WriteProfile({"MaxPixel=100000"});
  AddPicture("a.jpg", 320, 240);
  const std::string large = AddCorpusPicture("valid_1025x768.jpg", "b.jpg");  // 385 x 288 at 3/8
  const std::string damaged = AddCorpusPicture("random_bytes.jpg", "c.jpg");
  StartAndScan();
  const QImage first = view().previewPane()->image();
  ASSERT_FALSE(first.isNull());
  ASSERT_TRUE(modals.messages.empty());

  ClickLine(1);
  ASSERT_TRUE(WaitFor([this] { return modals.messages.size() == 1; }));
  EXPECT_EQ(modals.messages[0], TooLargeMessage(large, 1025, 768, 385 * 288));
  EXPECT_EQ(view().previewPane()->image(), first);

  ClickLine(2);
  ASSERT_TRUE(WaitFor([this] { return modals.messages.size() == 2; }));
  EXPECT_EQ(modals.messages[1], ReadMessage(damaged));
  EXPECT_EQ(view().previewPane()->image(), first);

  EXPECT_TRUE(frame().isVisible());
  ClickLine(0);
  EXPECT_EQ(view().previewPane()->image(), first);
  EXPECT_EQ(modals.messages.size(), 2u);
}

// The message said neither which file nor what would take it; every message is a warning.
TEST_F(UiTest, TheTooLargeMessageNamesTheFileItsSizeAndTheMaxPixelItNeedsInEnglish) {
  WriteProfile({"MaxPixel=100000"});
  const std::string large = AddCorpusPicture("valid_1025x768.jpg", "a.jpg");
  StartAndScan(Language::English);
  ASSERT_TRUE(WaitFor([this] { return modals.messages.size() == 1; }));
  EXPECT_EQ(modals.messages[0], "Picture files of this size are not supported\n“" + large +
                                    "” is 1025 x 768 pixels and needs MaxPixel=110880");
  EXPECT_EQ(modals.icons, std::vector<int>{QMessageBox::Warning});
}

TEST_F(UiTest, ACardWhoseFirstPictureIsTooLargeStillOpens) {
  WriteProfile({"MaxPixel=100000"});
  const std::string large = AddCorpusPicture("valid_1025x768.jpg", "a.jpg");
  AddPicture("b.jpg", 320, 240);
  StartAndScan();
  ASSERT_TRUE(WaitFor([this] { return modals.messages.size() == 1; }));
  EXPECT_EQ(modals.messages[0], TooLargeMessage(large, 1025, 768, 385 * 288));
  EXPECT_EQ(PictureList()->count(), 2);
  EXPECT_TRUE(view().previewPane()->image().isNull()) << "nothing was decoded yet";
  ClickLine(1);
  EXPECT_FALSE(view().previewPane()->image().isNull());
}

TEST_F(UiTest, ARaisedMaxPixelShowsTheLargerPicture) {
  WriteProfile({"MaxPixel=1000000"});
  AddPicture("a.jpg", 1000, 1000);  // not wider than 1024: decoded at its full size
  StartAndScan();
  EXPECT_EQ(view().buffers().sourcePicture.capacity(), 1000000);
  EXPECT_EQ(view().buffers().sourcePicture.width(), 1000);
  EXPECT_FALSE(view().previewPane()->image().isNull());
  EXPECT_TRUE(modals.messages.empty());
}

// The address space in use now, in bytes.
rlim_t AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

TEST_F(UiTest, AMaxPixelThatCannotBeAllocatedFallsBackToTheDefault) {
  WriteProfile({"MaxPixel=400000000"});  // 1.2 GB in each of the two areas, plus the planes
  AddPicture("a.jpg");
  // A process limit makes the large areas impossible on any machine; the default ones fit.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = AddressSpaceInUse() + (512u << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  Start();
  setrlimit(RLIMIT_AS, &saved);
  ASSERT_TRUE(WaitFor([this] { return view().run().firstTickDone(); }));
  EXPECT_EQ(view().buffers().sourcePicture.capacity(), kDefaultMaxPixel);
  EXPECT_EQ(view().buffers().outputPicture.capacity(), kDefaultMaxPixel);
  EXPECT_FALSE(view().previewPane()->image().isNull());
  EXPECT_EQ(view().settings().maxPixel, 400000000) << "the stored value is kept for next time";
}

// Damage found after the rows were stored leaves an empty buffer, drawn as an empty pane.
TEST_F(UiTest, APictureEmptiedByLateDamageDrawsAnEmptyPane) {
  WriteProfile();
  AddPicture("a.jpg", 320, 240);
  std::vector<std::uint8_t> bytes = EncodeTestJpeg(64, 48, GradientPixel);
  std::vector<std::uint8_t> badTable = {0xFF, 0xC4, 0x00, 0x13, 0x00};
  badTable.insert(badTable.end(), 16, 0xFF);  // more codes than a table can hold
  bytes.insert(bytes.end() - 2, badTable.begin(), badTable.end());
  const std::string damaged = std::filesystem::path(card) / "b.jpg";
  ASSERT_TRUE(WriteBytes(damaged, bytes));
  StartAndScan();
  ASSERT_FALSE(view().previewPane()->image().isNull());
  ClickLine(1);
  ASSERT_TRUE(WaitFor([this] { return modals.messages.size() == 1; }));
  EXPECT_EQ(modals.messages[0], ReadMessage(damaged));
  EXPECT_TRUE(view().previewPane()->image().isNull());
  EXPECT_TRUE(frame().isVisible());
}

}  // namespace
}  // namespace kob::test
