// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QListWidget>
#include <QPainter>
#include <QTest>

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
#include "tests/ui/window_pixels.h"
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
  int shownWidth;
  int shownHeight;
};

void PrintTo(const SamplingCase& c, std::ostream* out) { *out << c.width << "x" << c.height; }

class PreviewSamplingTest : public UiTest, public ::testing::WithParamInterface<SamplingCase> {};

// The pane shows the fast decode sampled at ((W x x) / w, (H x y) / h), rows counted from the
// bottom in both pictures, exactly when no correction is on: w x h is 320 x 240 for a 4:3
// picture and the picture's own shape within it for any other.
TEST_P(PreviewSamplingTest, ThePaneShowsTheNearestSourcePixels) {
  const SamplingCase& c = GetParam();
  WriteProfile();
  const std::string path = AddPicture("a.jpg", c.width, c.height);
  StartAndScan();
  const QImage& shown = view().previewPane()->image();
  ASSERT_EQ(shown.size(), QSize(c.shownWidth, c.shownHeight));

  RecordingWindowSystem messages;
  PictureBuffer source;
  ASSERT_TRUE(source.Allocate(c.width * c.height));
  ASSERT_EQ(ReadJpegFile(path, source, true, messages), JpegReadResult::Loaded);
  const int w = c.shownWidth, h = c.shownHeight;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sy = (c.height * y) / h;
      const int sx = (c.width * x) / w;
      const std::uint8_t* bgr = source.pixels() + (sy * c.width + sx) * 3;
      const QRgb pixel = shown.pixel(x, h - 1 - y);
      ASSERT_EQ(qBlue(pixel), bgr[0]) << x << "," << y;
      ASSERT_EQ(qGreen(pixel), bgr[1]) << x << "," << y;
      ASSERT_EQ(qRed(pixel), bgr[2]) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PreviewSamplingTest,
    ::testing::Values(SamplingCase{"every_second_pixel", 640, 480, 320, 240},
                      SamplingCase{"two_by_two_blocks", 160, 120, 320, 240},
                      SamplingCase{"portrait_whole", 480, 640, 180, 240},
                      SamplingCase{"three_by_two", 600, 400, 320, 213},
                      SamplingCase{"one_pixel", 1, 1, 240, 240}),
    [](const auto& p) { return std::string(p.param.name); });

// The pane's pixels on the screen, in the preview rectangle: a picture of another shape than 4:3
// is drawn whole, centred, and the rest of the rectangle is the pane's background; a 4:3 picture
// covers all of it exactly as the full-frame drawing does.
TEST_F(UiTest, APictureOfAnotherShapeIsShownWholeWithThePanesBackgroundAroundIt) {
  struct Case {
    const char* name;
    int width, height;
    bool fillsTheFrame;
  };
  const Case cases[] = {{"3:2", 600, 400, false}, {"3:4", 300, 400, false},
                        {"4:3", 640, 480, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "IMG_" + std::to_string(1000 + n++) + ".JPG";
    ASSERT_TRUE(WriteTestJpeg(card + "/" + name, c.width, c.height,
                              [](int, int) { return Rgb{200, 20, 30}; }));
  }
  WriteProfile();
  StartAndScan();
  PreviewPane& pane = *view().previewPane();
  const QColor background = pane.palette().color(QPalette::Window);
  for (int line = 0; line < 3; ++line) {
    const Case& c = cases[line];
    SCOPED_TRACE(c.name);
    ClickLine(line);
    QTest::qWait(1);  // the paint the selection asked for
    const QImage screen = WindowPixels(frame());
    ASSERT_FALSE(screen.isNull());
    const QPoint origin = pane.mapTo(&frame(), QPoint(0, 0));
    const QRect frameRect = pane.PreviewRectangle().translated(origin);
    const QRect picture = pane.PictureRectangle().translated(origin);
    const QSize shown = pane.image().size();
    // The picture's share of the preview rectangle, centred.
    EXPECT_EQ(picture.width(), qRound(frameRect.width() * shown.width() / 320.0));
    EXPECT_EQ(picture.height(), qRound(frameRect.height() * shown.height() / 240.0));
    EXPECT_LE(std::abs((picture.left() - frameRect.left()) -
                       (frameRect.right() - picture.right())), 1);
    EXPECT_LE(std::abs((picture.top() - frameRect.top()) -
                       (frameRect.bottom() - picture.bottom())), 1);
    EXPECT_EQ(picture == frameRect, c.fillsTheFrame);
    int wrongOutside = 0;
    int wrongInside = 0;
    for (int y = frameRect.top(); y <= frameRect.bottom(); ++y) {
      for (int x = frameRect.left(); x <= frameRect.right(); ++x) {
        const QColor at = screen.pixelColor(x, y);
        if (!picture.contains(x, y)) {
          if (at.rgb() != background.rgb()) ++wrongOutside;
        } else if (picture.adjusted(1, 1, -1, -1).contains(x, y)) {
          if (at.red() < 180 || at.green() > 45 || at.blue() > 55) ++wrongInside;
        }
      }
    }
    EXPECT_EQ(wrongOutside, 0);
    EXPECT_EQ(wrongInside, 0);
  }
}

// A 4:3 picture is drawn as it always was, pixel for pixel: its 320 x 240 image stretched over
// the whole preview rectangle with the smooth filter.
TEST_F(UiTest, A43PictureIsDrawnOverTheWholePreviewRectangle) {
  WriteProfile();
  AddPicture("IMG_0001.JPG", 640, 480);
  StartAndScan();
  QTest::qWait(1);
  PreviewPane& pane = *view().previewPane();
  ASSERT_EQ(pane.image().size(), QSize(320, 240));
  const QPoint origin = pane.mapTo(&frame(), QPoint(0, 0));
  const QRect frameRect = pane.PreviewRectangle();
  QImage expected(pane.size(), QImage::Format_RGB32);
  {
    QPainter painter(&expected);
    painter.fillRect(expected.rect(), pane.palette().window());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frameRect, pane.image());
  }
  const QImage screen = WindowPixels(frame());
  ASSERT_EQ(frame().devicePixelRatio(), 1.0);
  EXPECT_TRUE(screen.copy(frameRect.translated(origin)) == expected.copy(frameRect));
}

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
    // Upright, the picture is a portrait, shown whole at its own shape.
    ASSERT_EQ(shown.size(), autoRotate ? QSize(180, 240) : QSize(320, 240));
    // Turned a quarter clockwise, the stored bottom-left (blue) is the top-left, and the stored
    // top-left (red) the top-right.
    const QColor topLeft = shown.pixelColor(10, 10);
    const QColor topRight = shown.pixelColor(shown.width() - 10, 10);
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

// A camera's large picture that carries a large preview of the shot (an MPF second image) is
// previewed from that, upright as the picture; the same picture without it from its own decode.
TEST_F(UiTest, ALargePictureIsPreviewedFromThePreviewItsFileCarries) {
  WriteProfile();
  const auto solid = [](int width, int height, Rgb colour) {
    return EncodeTestJpeg(width, height, [colour](int, int) { return colour; });
  };
  const std::vector<std::uint8_t> picture = solid(4000, 3000, Rgb{200, 40, 40});
  ASSERT_TRUE(WriteBytes(card + "/IMG_0001.jpg",
                         WithMpfImage(picture, solid(1920, 1440, Rgb{40, 200, 40}))));
  ASSERT_TRUE(WriteBytes(card + "/IMG_0002.jpg", picture));
  StartAndScan();
  EXPECT_TRUE(modals.messages.empty());
  EXPECT_EQ(view().buffers().sourcePicture.width(), 480);  // the preview's 2/8
  EXPECT_EQ(view().buffers().sourcePicture.height(), 360);
  EXPECT_GT(view().previewPane()->image().pixelColor(160, 120).green(), 180);
  view().SelectPicture(1);
  ASSERT_TRUE(WaitFor([this] { return !view().previewPending(); }));
  EXPECT_EQ(view().buffers().sourcePicture.width(), 500);  // the picture's 1/8
  EXPECT_GT(view().previewPane()->image().pixelColor(160, 120).red(), 180);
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
  ASSERT_TRUE(WaitFor([this] { return !view().previewPending(); }));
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
  EXPECT_EQ(ViewProbe::PreviewComputations(view()), 0);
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

// Holding an arrow key on 24-megapixel pictures: the selection follows each key at once, the
// decodes happen off the window's thread, and the pane ends on the latest selection's picture.
TEST_F(UiTest, TheSelectionKeepsUpWithTheKeyAndThePaneEndsOnTheLatestPicture) {
  WriteProfile();
  // Told apart by their widths, 500 to 505 at the preview's 1/8.
  for (int i = 0; i < 6; ++i) {
    std::string name = "p";
    name += std::to_string(i);
    name += ".jpg";
    AddPicture(name, 4000 + 8 * i, 3000);
  }
  StartAndScan();
  frame().activateWindow();
  ASSERT_TRUE(WaitFor([this] { return QApplication::focusWidget() == PictureList(); }));
  for (int line = 1; line < 6; ++line) {
    QTest::keyClick(frame().windowHandle(), Qt::Key_Down);
    EXPECT_EQ(view().windowSystem().PictureSelection(), line);
  }
  ASSERT_TRUE(WaitFor([this] { return !view().previewPending(); }));
  EXPECT_EQ(view().buffers().sourcePicture.width(), 505);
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

TEST_F(UiTest, AMaxPixelThatCannotBeAllocatedFallsBackToWhatFits) {
  WriteProfile({"MaxPixel=400000000"});  // 1.2 GB in each of the two areas, plus the planes
  AddPicture("a.jpg");
  // A process limit makes the large areas impossible on any machine, the default's too; the
  // first cameras' ones fit.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = AddressSpaceInUse() + (512u << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  Start();
  setrlimit(RLIMIT_AS, &saved);
  ASSERT_TRUE(WaitFor([this] { return view().run().firstTickDone(); }));
  ASSERT_TRUE(WaitFor([this] { return !view().previewPending(); }));
  EXPECT_EQ(view().buffers().sourcePicture.capacity(), kFallbackMaxPixel);
  EXPECT_EQ(view().buffers().outputPicture.capacity(), kFallbackMaxPixel);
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
