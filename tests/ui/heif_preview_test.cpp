// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The window's preview of phone pictures in HEIC.
#include <QImage>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/heif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/ui/ui_test_support.h"
#include "ui/preview_pane.h"

namespace kob::test {
namespace {

Rgb Quadrants(int x, int y) {
  return x < 320 ? (y < 240 ? Rgb{255, 0, 0} : Rgb{0, 0, 255})
                 : (y < 240 ? Rgb{0, 255, 0} : Rgb{255, 255, 255});
}

// Stored sideways with the container's quarter turn, as a phone held upright stores it: the pane
// shows it upright whatever AutoRotate says, since the container's turn is part of the picture.
TEST_F(UiTest, AHeicTurnedByItsContainerIsPreviewedUpright) {
  for (const bool autoRotate : {true, false}) {
    SCOPED_TRACE(autoRotate);
    WriteProfile(autoRotate ? std::vector<std::string>{} : std::vector<std::string>{"AutoRotate=0"});
    TestHeifOptions options;
    options.orientation = 6;
    ASSERT_TRUE(WriteTestHeif(card + "/IMG_0001.HEIC", 640, 480, Quadrants, options));
    StartAndScan();
    EXPECT_TRUE(modals.messages.empty());
    EXPECT_EQ(view().buffers().sourcePicture.width(), 480);
    EXPECT_EQ(view().buffers().sourcePicture.height(), 640);
    const QImage& shown = view().previewPane()->image();
    // Upright, the picture is a portrait, shown whole at its own shape, as a JPEG's is.
    ASSERT_EQ(shown.size(), QSize(180, 240));
    // Turned a quarter clockwise: the stored bottom-left (blue) is the top-left, the stored
    // top-left (red) the top-right.
    const QColor topLeft = shown.pixelColor(10, 10);
    const QColor topRight = shown.pixelColor(shown.width() - 10, 10);
    EXPECT_GT(topLeft.blue(), 200);
    EXPECT_LT(topLeft.red(), 60);
    EXPECT_GT(topRight.red(), 200);
    EXPECT_LT(topRight.green(), 60);
  }
}

// A phone's thumbnail that fills the pane is what the pane decodes.
TEST_F(UiTest, AHeicWithAThumbnailIsPreviewedFromIt) {
  WriteProfile();
  TestHeifOptions options;
  options.thumbnailBox = 400;
  ASSERT_TRUE(WriteTestHeif(card + "/IMG_0001.HEIC", 800, 600, Quadrants, options));
  StartAndScan();
  EXPECT_TRUE(modals.messages.empty());
  EXPECT_EQ(view().buffers().sourcePicture.width(), 400);
  EXPECT_EQ(view().buffers().sourcePicture.height(), 300);
  EXPECT_FALSE(view().previewPane()->image().isNull());
}

TEST_F(UiTest, ADamagedHeicIsNamedInTheMessage) {
  WriteProfile();
  const std::string path = card + "/IMG_0001.HEIC";
  ASSERT_TRUE(WriteBytes(path, {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0,
                                'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'}));
  StartAndScan();
  EXPECT_EQ(modals.messages,
            std::vector<std::string>{"画像ファイル【" + path + "】を読み込めませんでした"});
}

}  // namespace
}  // namespace kob::test
