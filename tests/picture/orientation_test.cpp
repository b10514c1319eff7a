// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/jpeg_fixtures.h"

namespace kob {
namespace {

using test::PixelAt;
using test::Rgb;

// A pixel that names its own place, so a misplaced one shows where it came from.
Rgb Marker(int x, int y) {
  return {static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 20),
          static_cast<std::uint8_t>(x + y * 7)};
}

struct Corner {
  int right = 0;  // 0: the upright picture's left edge, 1: its right edge
  int bottom = 0;
};

// Each orientation as the EXIF standard describes it: where the stored picture's top-left,
// top-right and bottom-left corners are seen once it is shown upright.
struct OrientationCase {
  int orientation;
  Corner topLeft;
  Corner topRight;
  Corner bottomLeft;
};

void PrintTo(const OrientationCase& c, std::ostream* out) {
  *out << "Orientation " << c.orientation;
}

constexpr OrientationCase kCases[] = {
    {1, {0, 0}, {1, 0}, {0, 1}},  // as stored
    {2, {1, 0}, {0, 0}, {1, 1}},  // mirrored left to right
    {3, {1, 1}, {0, 1}, {1, 0}},  // upside down
    {4, {0, 1}, {1, 1}, {0, 0}},  // mirrored top to bottom
    {5, {0, 0}, {0, 1}, {1, 0}},  // row 0 is the left side, column 0 the top
    {6, {1, 0}, {1, 1}, {0, 0}},  // row 0 is the right side, column 0 the top
    {7, {1, 1}, {1, 0}, {0, 1}},  // row 0 is the right side, column 0 the bottom
    {8, {0, 1}, {0, 0}, {1, 1}},  // row 0 is the left side, column 0 the bottom
};

class TurnUprightTest : public testing::TestWithParam<OrientationCase> {};

// The whole upright picture follows from its three corners: stored (x, y) lands at
// topLeft + x (topRight - topLeft) / (W - 1) + y (bottomLeft - topLeft) / (H - 1).
TEST_P(TurnUprightTest, EveryPixelLandsWhereTheOrientationSays) {
  const OrientationCase c = GetParam();
  constexpr int kWidth = 7;
  constexpr int kHeight = 4;
  PictureBuffer picture;
  PictureBuffer work;
  ASSERT_TRUE(picture.Allocate(kWidth * kHeight));
  ASSERT_TRUE(work.Allocate(kWidth * kHeight));
  test::FillPicture(picture, kWidth, kHeight, Marker);

  ASSERT_TRUE(TurnUpright(picture, c.orientation, work));

  const bool swapped = c.orientation >= 5;
  EXPECT_EQ(SwapsAxes(c.orientation), swapped);
  const int width = swapped ? kHeight : kWidth;
  const int height = swapped ? kWidth : kHeight;
  ASSERT_EQ(picture.width(), width);
  ASSERT_EQ(picture.height(), height);
  const auto place = [&](Corner corner) {
    return std::pair{corner.right * (width - 1), corner.bottom * (height - 1)};
  };
  const auto [x0, y0] = place(c.topLeft);
  const auto [xr, yr] = place(c.topRight);
  const auto [xb, yb] = place(c.bottomLeft);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int u = x0 + (xr - x0) * x / (kWidth - 1) + (xb - x0) * y / (kHeight - 1);
      const int v = y0 + (yr - y0) * x / (kWidth - 1) + (yb - y0) * y / (kHeight - 1);
      ASSERT_EQ(PixelAt(picture, u, v), Marker(x, y))
          << "stored (" << x << ", " << y << ") should be at (" << u << ", " << v << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachExifOrientation, TurnUprightTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OrientationCase>& param) {
                           return "Orientation" + std::to_string(param.param.orientation);
                         });

TEST(TurnUpright, ValuesOutsideTheTagsRangeLeaveThePictureAlone) {
  for (const int orientation : {0, 1, 9, -1, 65535}) {
    PictureBuffer picture;
    PictureBuffer work;
    ASSERT_TRUE(picture.Allocate(12));
    ASSERT_TRUE(work.Allocate(12));
    test::FillPicture(picture, 4, 3, Marker);
    EXPECT_TRUE(TurnUpright(picture, orientation, work));
    EXPECT_EQ(picture.width(), 4);
    EXPECT_EQ(PixelAt(picture, 3, 0), Marker(3, 0)) << orientation;
  }
}

TEST(TurnUpright, AQuarterTurnThatDoesNotFitTheWorkAreaIsRefused) {
  PictureBuffer picture;
  PictureBuffer work;
  ASSERT_TRUE(picture.Allocate(12));
  ASSERT_TRUE(work.Allocate(11));
  test::FillPicture(picture, 4, 3, Marker);
  EXPECT_FALSE(TurnUpright(picture, 6, work));
  EXPECT_EQ(picture.width(), 4);
  EXPECT_EQ(PixelAt(picture, 3, 2), Marker(3, 2));
}

}  // namespace
}  // namespace kob
