// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

// The antialiasing reduction: its own sine, its integer taps against the Lanczos-3 kernel in
// double, and PictureScaler::ReduceAntialiased against the plain integer formula.

#include "picture/antialias_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "picture/orientation.h"
#include "picture/picture_buffer.h"
#include "picture/scaler.h"
#include "tests/support/random_bytes.h"

namespace kob {
namespace {

using test::RandomBytes;

using Bytes = std::vector<std::uint8_t>;

TEST(SinPiTest, FollowsTheLibrarysSineAndIsZeroAtEveryInteger) {
  for (double x = -40; x <= 40; x += 0.0078125 * 3.1) {
    // pi x itself is rounded: the library's answer is off by up to 2^-53 pi |x|.
    ASSERT_NEAR(SinPi(x), std::sin(std::numbers::pi * x), 1e-15 * (1 + std::abs(x))) << x;
  }
  for (int n = -30; n <= 30; ++n) EXPECT_EQ(SinPi(n), 0.0) << n;
  EXPECT_DOUBLE_EQ(SinPi(0.5), 1.0);
  EXPECT_DOUBLE_EQ(SinPi(-2.5), -1.0);
  EXPECT_EQ(Lanczos3(0), 1.0);
  EXPECT_EQ(Lanczos3(3), 0.0);
  EXPECT_EQ(Lanczos3(-3.5), 0.0);
}

// Every size pair the program meets, from a ratio of about 1 to about 8 and to a single sample.
struct AxisCase {
  int input;
  int output;
};

constexpr AxisCase kAxisCases[] = {{1500, 1024}, {1125, 768}, {1000, 682},   {1025, 1024},
                                   {768, 768},   {1600, 200}, {65000, 8125}, {40, 5},
                                   {7, 1},       {3, 1}};

TEST(AntialiasTapsTest, IntegerWeightsAreTheStretchedLanczosKernelSummingToOne) {
  AntialiasTaps taps;
  for (const AxisCase c : kAxisCases) {
    SCOPED_TRACE(testing::Message() << c.input << " -> " << c.output);
    MakeAntialiasTaps(c.input, c.output, taps);
    ASSERT_EQ(taps.first.size(), static_cast<std::size_t>(c.output));
    const double ratio = static_cast<double>(c.input) / c.output;
    EXPECT_LE(taps.count, std::min(c.input, static_cast<int>(6 * ratio) + 1));
    for (int j = 0; j < c.output; ++j) {
      ASSERT_GE(taps.first[j], 0);
      ASSERT_LE(taps.first[j] + taps.count, c.input);
      // The kernel in double with the library's sine, the samples beyond the ends folded onto
      // the end samples, normalised; every sample of the support among the taps.
      std::vector<double> expected(static_cast<std::size_t>(taps.count), 0.0);
      const double centre = (j + 0.5) * ratio - 0.5;
      double total = 0;
      for (int i = static_cast<int>(std::floor(centre - 3 * ratio)) - 1;
           i <= centre + 3 * ratio + 1; ++i) {
        const double x = (i - centre) / ratio;
        if (std::abs(x) >= 3) continue;
        const double w = x == 0 ? 1.0
                                : 3 * std::sin(std::numbers::pi * x) *
                                      std::sin(std::numbers::pi * x / 3) /
                                      (std::numbers::pi * std::numbers::pi * x * x);
        const int k = std::clamp(i, 0, c.input - 1) - taps.first[j];
        ASSERT_TRUE(k >= 0 && k < taps.count) << "sample " << j << " lacks input " << i;
        expected[k] += w;
        total += w;
      }
      const std::int16_t* weights = taps.weights.data() + static_cast<std::size_t>(j) * taps.count;
      const int largest = *std::max_element(weights, weights + taps.count);
      int sum = 0;
      for (int k = 0; k < taps.count; ++k) {
        sum += weights[k];
        const double ideal = expected[k] / total * 16384;
        // Rounded, except the largest, which takes what the rounding of the others left.
        if (weights[k] != largest) {
          ASSERT_NEAR(weights[k], ideal, 0.5 + 1e-9) << "sample " << j;
        }
        ASSERT_NEAR(weights[k], ideal, 0.5 * taps.count + 1) << "sample " << j;
      }
      ASSERT_EQ(sum, 16384) << "sample " << j;
    }
  }
}

// A DCT-scaled decode whose side is not whole ends in a sample of which only part is picture:
// that sample weighs less, by the part it holds, and at the other end of the axis (a picture
// turned upright) the taps are the same read backwards. A whole end sample changes nothing.
TEST(AntialiasTapsTest, APartialEndSampleWeighsByThePartItHolds) {
  const struct {
    int input, output, eighths;
  } cases[] = {{1024, 1024, 4}, {769, 769, 4}, {1265, 1024, 1}, {1000, 640, 3}, {40, 7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " -> " << c.output << ", " << c.eighths << "/8");
    AntialiasTaps whole, wholeByDefault, end, start;
    MakeAntialiasTaps(c.input, c.output, whole, {8, true});
    MakeAntialiasTaps(c.input, c.output, wholeByDefault);
    EXPECT_EQ(whole.first, wholeByDefault.first);
    EXPECT_EQ(whole.weights, wholeByDefault.weights);
    MakeAntialiasTaps(c.input, c.output, end, {c.eighths, false});
    MakeAntialiasTaps(c.input, c.output, start, {c.eighths, true});
    ASSERT_EQ(end.count, start.count);
    const std::size_t count = static_cast<std::size_t>(end.count);
    for (int j = 0; j < c.output; ++j) {
      const std::size_t mirrored = static_cast<std::size_t>(c.output - 1 - j);
      ASSERT_EQ(start.first[j], c.input - end.count - end.first[mirrored]) << j;
      int sum = 0;
      for (std::size_t k = 0; k < count; ++k) {
        ASSERT_EQ(start.weights[j * count + k], end.weights[mirrored * count + count - 1 - k]);
        sum += end.weights[j * count + k];
      }
      ASSERT_EQ(sum, 16384) << j;
    }
    // The last output sample leans less on the partial input sample than on a whole one.
    const auto lastWeight = [&](const AntialiasTaps& taps) {
      const std::size_t last = static_cast<std::size_t>(c.output - 1);
      const int k = c.input - 1 - taps.first[last];
      return taps.weights[last * static_cast<std::size_t>(taps.count) + k];
    };
    EXPECT_LT(lastWeight(end), lastWeight(whole));
  }
}

// The partial samples follow the stored picture's right column and bottom row wherever turning it
// upright puts them: found here by turning a picture whose right column and bottom row are marked.
TEST(ScaledDecodeEdgesTest, FollowTheStoredRightColumnAndBottomRowUpright) {
  // 1001 x 1003 at 2/8: the right column holds 2/8 of a pixel, the bottom row 6/8.
  constexpr int kRight = 2;
  constexpr int kBottom = 6;
  EXPECT_EQ(ScaledDecodeEdges(1001, 1003, 2, 1).x.eighths, kRight);
  EXPECT_EQ(ScaledDecodeEdges(1000, 1003, 2, 1).x.eighths, 8);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    constexpr int kWidth = 5;
    constexpr int kHeight = 4;
    PictureBuffer picture, work;
    ASSERT_TRUE(picture.Allocate(kWidth * kHeight));
    ASSERT_TRUE(work.Allocate(kWidth * kHeight));
    InitPictureHeader(picture.header, kWidth, kHeight, 24);
    // Byte 0 of a pixel marks the right column, byte 1 the bottom row (memory row 0).
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* pixel = picture.pixels() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
        pixel[0] = x == kWidth - 1 ? 1 : 0;
        pixel[1] = y == 0 ? 1 : 0;
        pixel[2] = 0;
      }
    }
    ASSERT_TRUE(TurnUpright(picture, orientation, work));
    const int width = picture.width();
    const int height = picture.height();
    // Memory row 0 is the bottom; an upright axis's start is its left column or its top row.
    const auto at = [&](int x, int yFromTop, int byte) {
      return picture.pixels()[(static_cast<std::size_t>(height - 1 - yFromTop) * width + x) * 3 +
                              byte];
    };
    const auto columnMarked = [&](int x, int byte) {
      for (int y = 0; y < height; ++y) {
        if (at(x, y, byte) != 1) return false;
      }
      return true;
    };
    const auto rowMarked = [&](int y, int byte) {
      for (int x = 0; x < width; ++x) {
        if (at(x, y, byte) != 1) return false;
      }
      return true;
    };
    const PartialEdges edges = ScaledDecodeEdges(1001, 1003, 2, orientation);
    const int xColumn = edges.x.atStart ? 0 : width - 1;
    const int yRow = edges.y.atStart ? 0 : height - 1;
    EXPECT_TRUE(columnMarked(xColumn, edges.x.eighths == kRight ? 0 : 1));
    EXPECT_TRUE(rowMarked(yRow, edges.y.eighths == kBottom ? 1 : 0));
    EXPECT_NE(edges.x.eighths, edges.y.eighths);
  }
}

// ---- The reduction of a picture ----

std::uint8_t Limit(int level) { return static_cast<std::uint8_t>(std::clamp(level, 0, 255)); }

// The program's formula written plainly on rows counted from the top: first the columns, then
// the rows, each sum (sum of weight x byte + 2^13) >> 14 limited to 0..255.
Bytes PlainReduction(const Bytes& bottomUp, int width, int height, int newWidth, int newHeight) {
  auto at = [](const Bytes& p, int w, int h, int x, int y, int ch) {
    return p[(static_cast<std::size_t>(h - 1 - y) * w + x) * 3 + ch];
  };
  AntialiasTaps rows, columns;
  MakeAntialiasTaps(width, newWidth, rows);
  MakeAntialiasTaps(height, newHeight, columns);
  Bytes middle(static_cast<std::size_t>(width) * newHeight * 3);
  for (int y = 0; y < newHeight; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        int sum = 1 << 13;
        for (int k = 0; k < columns.count; ++k) {
          sum += columns.weights[y * columns.count + k] *
                 at(bottomUp, width, height, x, columns.first[y] + k, ch);
        }
        middle[(static_cast<std::size_t>(newHeight - 1 - y) * width + x) * 3 + ch] =
            Limit(sum >> 14);
      }
    }
  }
  Bytes out(static_cast<std::size_t>(newWidth) * newHeight * 3);
  for (int y = 0; y < newHeight; ++y) {
    for (int x = 0; x < newWidth; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        int sum = 1 << 13;
        for (int k = 0; k < rows.count; ++k) {
          sum += rows.weights[x * rows.count + k] *
                 at(middle, width, newHeight, rows.first[x] + k, y, ch);
        }
        out[(static_cast<std::size_t>(newHeight - 1 - y) * newWidth + x) * 3 + ch] =
            Limit(sum >> 14);
      }
    }
  }
  return out;
}

std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

constexpr std::int32_t kMaxPixel = 1600 * 1200;

class ReduceAntialiasedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scaler.Allocate(kMaxPixel));
    ASSERT_TRUE(picture.Allocate(kMaxPixel));
  }
  void Load(const Bytes& pixels, int width, int height) {
    std::memcpy(picture.pixels(), pixels.data(), pixels.size());
    InitPictureHeader(picture.header, width, height, 24);
  }
  Bytes Held() const {
    return {picture.pixels(),
            picture.pixels() + static_cast<std::size_t>(picture.width()) * picture.height() * 3};
  }
  PictureScaler scaler;
  PictureBuffer picture;
};

struct SizeCase {
  int width;
  int height;
  int newWidth;
  int newHeight;
};

TEST_F(ReduceAntialiasedTest, GivesThePlainFormulasBytesAtEveryRatio) {
  const SizeCase cases[] = {
      {1500, 1125, 1024, 768},   // 4:3, the usual case: ratio 1.46
      {1500, 1000, 1024, 682},   // 3:2
      {1125, 1500, 1024, 1365},  // portrait
      {1025, 768, 1024, 768},    // ratio about 1; 4:3 keeps all 768 rows
      {1600, 1200, 200, 150},    // ratio 8
      {4000, 40, 500, 5},        // ratio 8 on a strip: taps folded at both ends
      {65, 3, 8, 1},             // rows narrower than the column pass's blocks
      {9, 5, 1, 1},
  };
  for (const SizeCase c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.newWidth);
    const Bytes random = RandomBytes(static_cast<std::size_t>(c.width) * c.height * 3,
                                     static_cast<std::uint32_t>(c.width * 7 + c.height));
    Load(random, c.width, c.height);
    ASSERT_TRUE(scaler.ReduceAntialiased(picture, {c.newWidth, c.newHeight}));
    ASSERT_EQ(picture.width(), c.newWidth);
    ASSERT_EQ(picture.height(), c.newHeight);
    EXPECT_EQ(picture.header.biSizeImage, static_cast<std::uint32_t>(c.newWidth * c.newHeight * 3));
    EXPECT_EQ(Held(), PlainReduction(random, c.width, c.height, c.newWidth, c.newHeight));

    // The integer weights sum to exactly 2^14: a flat colour keeps its levels, the extremes too.
    for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{137}, std::uint8_t{255}}) {
      Bytes flat(random.size());
      for (std::size_t i = 0; i < flat.size(); ++i)
        flat[i] = static_cast<std::uint8_t>(level ^ (i % 3 == 1 ? 0x0F : 0));
      Load(flat, c.width, c.height);
      ASSERT_TRUE(scaler.ReduceAntialiased(picture, {c.newWidth, c.newHeight}));
      const Bytes held = Held();
      for (std::size_t i = 0; i < held.size(); ++i) {
        ASSERT_EQ(held[i], flat[i % 3]) << "byte " << i << ", level " << int{level};
      }
    }
  }
}

TEST_F(ReduceAntialiasedTest, TheSameBytesOnEveryMachine) {
  // Stored hashes of fixed pictures reduced: a change of the weights' arithmetic (the sine, the
  // rounding, the order of the passes) changes them. The pseudo-random picture is the standard's
  // mt19937, the same everywhere.
  struct Case {
    int width, height, newWidth, newHeight;
    std::uint64_t hash;
  };
  for (const Case c : {Case{1500, 1000, 1024, 682, 15061636936365938854ull},
                       Case{1600, 1200, 200, 150, 7494084465566367393ull}}) {
    Load(RandomBytes(static_cast<std::size_t>(c.width) * c.height * 3, 2026), c.width, c.height);
    ASSERT_TRUE(scaler.ReduceAntialiased(picture, {c.newWidth, c.newHeight}));
    const Bytes held = Held();
    EXPECT_EQ(Fnv1a(held.data(), held.size()), c.hash) << c.width << " -> " << c.newWidth;
  }
}

TEST_F(ReduceAntialiasedTest, RefusesWhatItCannotReduceAndLeavesThePictureAlone) {
  const Bytes random = RandomBytes(40 * 30 * 3, 5);
  struct Case {
    const char* what;
    int width, height, newWidth, newHeight;
  };
  for (const Case c : {Case{"wider", 40, 30, 41, 30}, Case{"taller", 40, 30, 20, 31},
                       Case{"no width", 40, 30, 0, 20}, Case{"no height", 40, 30, 20, 0},
                       Case{"negative width", 40, 30, -3, 20}}) {
    SCOPED_TRACE(c.what);
    Load(random, c.width, c.height);
    EXPECT_FALSE(scaler.ReduceAntialiased(picture, {c.newWidth, c.newHeight}));
    EXPECT_EQ(picture.width(), 40);
    EXPECT_EQ(picture.height(), 30);
    EXPECT_EQ(Held(), random);
  }
  // Beyond the planes: a picture buffer larger than the scaler's.
  PictureBuffer large;
  ASSERT_TRUE(large.Allocate(kMaxPixel + 1600));
  const Bytes big = RandomBytes(static_cast<std::size_t>(1600) * 1201 * 3, 6);
  std::memcpy(large.pixels(), big.data(), big.size());
  InitPictureHeader(large.header, 1600, 1201, 24);
  EXPECT_FALSE(scaler.ReduceAntialiased(large, {1024, 768}));
  EXPECT_EQ(large.width(), 1600);
  EXPECT_EQ(large.height(), 1201);
  EXPECT_EQ(Bytes(large.pixels(), large.pixels() + big.size()), big);
  // And a scaler without planes.
  PictureScaler unallocated;
  Load(random, 40, 30);
  EXPECT_FALSE(unallocated.ReduceAntialiased(picture, {20, 15}));
  EXPECT_EQ(Held(), random);
}

}  // namespace
}  // namespace kob
