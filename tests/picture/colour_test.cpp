// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/colour.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "settings/conversion_settings.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks gamma tables and saturation, first on single values and then on whole pictures. The table
// tests compare BuildGammaTables with fixed numbers, and the picture tests then use such tables to
// work out the pixels they expect. Adjusted wraps AdjustSaturation for known colours, after which
// AdjustSaturation itself is the reference for ApplySaturationToPicture. Both picture passes work
// in place, so a test has to copy or rebuild the old bytes to compare with. Pixels lie as blue,
// green, red in three bytes, and the header's width and height decide how many of the allocated
// ones belong to the picture.
double Value(std::string_view line) { return std::strtod(std::string(line).c_str(), nullptr); }

// ---- Gamma ----

TEST(BuildGammaTablesTest, EntriesOfTheExampleValues) {
  // The entries fit 255 * (index / 255) ^ (1 / gamma), cut down to a whole number: gamma 1.80 at
  // 128 gives 173.9 and so 173, gamma 0.70 at 64 gives 35.4 and so 35. Rounding to the nearest
  // would break several of these cases.
  const struct {
    double gamma;
    int index, entry;
  } cases[] = {
      {1.80, 1, 11},    {1.80, 64, 118},  {1.80, 128, 173}, {1.80, 192, 217},
      {1.80, 254, 254}, {0.70, 1, 0},     {0.70, 64, 35},   {0.70, 128, 95},
      {0.70, 192, 170}, {0.70, 254, 253}, {1.20, 64, 80},   {1.20, 128, 143},
  };
  for (const auto& c : cases) {
    const GammaTables tables = BuildGammaTables(c.gamma, 1.0, 1.0);
    EXPECT_EQ(tables.red[c.index], c.entry) << "gamma " << c.gamma << " entry " << c.index;
  }
}

TEST(BuildGammaTablesTest, EveryLineOfTheListKeepsBlackAndWhite) {
  for (std::string_view line : kGammaList) {
    const double gamma = Value(line);
    const GammaTables tables = BuildGammaTables(gamma, gamma, gamma);
    for (const auto* table : {&tables.red, &tables.green, &tables.blue}) {
      EXPECT_EQ((*table)[0], 0) << line;
      EXPECT_EQ((*table)[255], 255) << line;
      // A table may repeat a level but must not step down, or a smooth ramp would show a reversed
      // step. ASSERT ends the test at the first such pair.
      for (int i = 1; i < 256; ++i) ASSERT_LE((*table)[i - 1], (*table)[i]) << line;
    }
  }
}

// The truncation makes gamma 1.00 lower these levels by one; every other level is kept.
TEST(BuildGammaTablesTest, GammaOneIsNotTheIdentity) {
  const std::vector<int> lowered = {33, 37,  41,  45,  49,  53,  57,  61,  66,  74,  82,  90,
                                    98, 106, 114, 122, 132, 148, 164, 180, 196, 212, 228, 244};
  const GammaTables tables = BuildGammaTables(1.0, 1.0, 1.0);
  std::vector<int> found;
  for (int i = 0; i < 256; ++i) {
    // Collecting the indices, not just their number, pins down which levels drop: index 33 holds
    // 32, while 34 still holds 34.
    if (tables.red[i] != i) {
      EXPECT_EQ(tables.red[i], i - 1);
      found.push_back(i);
    }
    EXPECT_EQ(tables.green[i], tables.red[i]);
    EXPECT_EQ(tables.blue[i], tables.red[i]);
  }
  EXPECT_EQ(found, lowered);
}

TEST(ApplyGammaToPictureTest, EachChannelTakesItsOwnTable) {
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(256));
  InitPictureHeader(picture.header, 16, 16, 24);
  // Each of the three formulas runs through all 256 levels in its own order, so every table entry
  // is used and swapped channels show at once: pixel 0 holds 0, 255 and 90.
  for (int k = 0; k < 256; ++k) {
    picture.pixels()[3 * k] = static_cast<std::uint8_t>(k);             // blue
    picture.pixels()[3 * k + 1] = static_cast<std::uint8_t>(255 - k);   // green
    picture.pixels()[3 * k + 2] = static_cast<std::uint8_t>(k ^ 0x5A);  // red
  }
  const Bytes before(picture.pixels(), picture.pixels() + 256 * 3);
  // Only the blue list changed from 1.00: only byte 0 may differ from the 1.00 result.
  const GammaTables neutral = BuildGammaTables(1.0, 1.0, 1.0);
  // The gammas are passed as red, green, blue, the reverse of the byte order in a pixel.
  const GammaTables tables = BuildGammaTables(1.0, 1.0, 1.80);
  ApplyGammaToPicture(picture, tables);
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(picture.pixels()[3 * k], tables.blue[before[3 * k]]);
    EXPECT_EQ(picture.pixels()[3 * k + 1], neutral.green[before[3 * k + 1]]);
    EXPECT_EQ(picture.pixels()[3 * k + 2], neutral.red[before[3 * k + 2]]);
  }
}

TEST(ApplyGammaToPictureTest, OnlyThePicturesPixelsChange) {
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(100));
  // Of the 100 allocated pixels the header claims 3 x 2 = 6, which is 18 bytes. Rows follow each
  // other without padding: were the 9-byte rows padded to 12, the change would reach past byte 17.
  InitPictureHeader(picture.header, 3, 2, 24);
  std::fill(picture.pixels(), picture.pixels() + 300, std::uint8_t{128});
  ApplyGammaToPicture(picture, BuildGammaTables(1.8, 1.8, 1.8));
  for (int k = 0; k < 300; ++k) ASSERT_EQ(picture.pixels()[k], k < 18 ? 173 : 128) << k;
}

// ---- Saturation ----

struct SaturationCase {
  // The channels stand in the order in which AdjustSaturation takes them; the picture tests pass
  // blue, green, red.
  std::array<int, 3> in;
  double factor;
  std::array<int, 3> out;
};

std::array<int, 3> Adjusted(std::array<int, 3> c, double factor) {
  std::uint8_t c1 = static_cast<std::uint8_t>(c[0]);
  std::uint8_t c2 = static_cast<std::uint8_t>(c[1]);
  std::uint8_t c3 = static_cast<std::uint8_t>(c[2]);
  // The three bytes are changed in place, which is why they are copied out of the ints first and
  // returned afterwards.
  AdjustSaturation(c1, c2, c3, factor);
  return {c1, c2, c3};
}

// The maximum stays and the other two move with the saturation, (max - min) / max. For 200, 100,
// 50 at 0.50 it goes from 0.75 to 0.375, so the minimum becomes 125 and the middle, a third of the
// way up, 150. At 2.00 it would be 1.5 and is capped at 1: the minimum is 0 and the middle 66.7,
// cut to 66.
TEST(AdjustSaturationTest, TheExampleColours) {
  const SaturationCase cases[] = {
      {{200, 100, 50}, 1.00, {200, 100, 50}},
      {{200, 100, 50}, 0.50, {200, 150, 125}},
      {{200, 100, 50}, 2.00, {200, 66, 0}},
      {{255, 0, 0}, 0.20, {255, 204, 204}},
      {{200, 150, 150}, 2.00, {200, 100, 100}},
      {{200, 150, 150}, 5.00, {200, 0, 0}},
      {{100, 150, 200}, 2.00, {0, 100, 200}},
      // Factor 1.00 is not an exact identity.
      {{201, 100, 50}, 1.00, {201, 99, 49}},
      {{180, 120, 60}, 1.00, {179, 120, 60}},
      {{120, 80, 40}, 1.00, {120, 80, 40}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Adjusted(c.in, c.factor), c.out)
        << c.in[0] << "," << c.in[1] << "," << c.in[2] << " x " << c.factor;
  }
}

TEST(AdjustSaturationTest, GreysIgnoreTheFactor) {
  for (std::string_view line : kSaturationList) {
    const double factor = Value(line);
    // The inner parentheses are needed because the commas in the braces would otherwise split the
    // macro's arguments.
    EXPECT_EQ(Adjusted({0, 0, 0}, factor), (std::array<int, 3>{0, 0, 0})) << line;
    EXPECT_EQ(Adjusted({255, 255, 255}, factor), (std::array<int, 3>{255, 255, 255})) << line;
    // Grey 33 loses one level at every factor, but all three channels lose it together, so it
    // stays grey.
    EXPECT_EQ(Adjusted({33, 33, 33}, factor), (std::array<int, 3>{32, 32, 32})) << line;
  }
}

// Two channels sharing the maximum: hues 1, 3 and 5 at fraction 0, the saturation capped.
TEST(AdjustSaturationTest, TiesForTheMaximum) {
  // At 100 of 200 the saturation is 0.5, and doubling it makes it full: the low channel falls to 0
  // while both tied channels must stay at exactly 200.
  EXPECT_EQ(Adjusted({200, 200, 100}, 2.0), (std::array<int, 3>{200, 200, 0}));
  EXPECT_EQ(Adjusted({100, 200, 200}, 2.0), (std::array<int, 3>{0, 200, 200}));
  EXPECT_EQ(Adjusted({200, 100, 200}, 2.0), (std::array<int, 3>{200, 0, 200}));
}

// The picture pass computes several pixels at a time; it must give AdjustSaturation's bytes
// for every colour, blue first.
class ApplySaturationTest : public ::testing::TestWithParam<double> {};

TEST_P(ApplySaturationTest, EveryColourAsAdjustSaturationGivesIt) {
  const double factor = GetParam();
  constexpr int kColours = 1 << 24;
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(kColours));
  // 4096 x 4096 is exactly 2^24, so each colour of three bytes has one pixel, and the buffer takes
  // about 50 MB.
  InitPictureHeader(picture.header, 4096, 4096, 24);
  std::uint8_t* p = picture.pixels();
  for (int c = 0; c < kColours; ++c) {
    p[3 * c] = static_cast<std::uint8_t>(c);
    p[3 * c + 1] = static_cast<std::uint8_t>(c >> 8);
    p[3 * c + 2] = static_cast<std::uint8_t>(c >> 16);
  }
  ApplySaturationToPicture(picture, factor);
  for (int c = 0; c < kColours; ++c) {
    // The pass has overwritten the picture, so the original colour is rebuilt from the index c:
    // its low byte is blue, its high byte red.
    std::uint8_t b = static_cast<std::uint8_t>(c), g = static_cast<std::uint8_t>(c >> 8),
                 r = static_cast<std::uint8_t>(c >> 16);
    AdjustSaturation(b, g, r, factor);
    // One assertion covers the three bytes, which keeps the number of checks at 16.7 million and
    // stops at the first wrong colour.
    ASSERT_TRUE(p[3 * c] == b && p[3 * c + 1] == g && p[3 * c + 2] == r)
        << "colour " << c << " x " << factor;
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, ApplySaturationTest, ::testing::Values(0.2, 1.0, 2.0, 5.0),
                         [](const auto& param) {
                           // 0.2 gives "Factor0_2": a test name takes no dot.
                           const int tenths = static_cast<int>(param.param * 10 + 0.5);
                           // The 0.5 added above guards against a product just below a whole
                           // number, which the cast would cut to the tenth below.
                           return "Factor" + std::to_string(tenths / 10) + "_" +
                                  std::to_string(tenths % 10);
                         });

// Pictures whose pixel count is no multiple of the lanes take the same results at their end.
TEST(ApplySaturationToPictureTest, TheLastFewPixels) {
  // The fixed seed gives the same pixels on every run, so a failure can be repeated.
  std::mt19937 random(9);
  // Widths 1 to 9 cover pictures too small for a full group of pixels as well as several sizes of
  // remainder.
  for (int width = 1; width <= 9; ++width) {
    PictureBuffer picture;
    ASSERT_TRUE(picture.Allocate(width));
    InitPictureHeader(picture.header, width, 1, 24);
    for (int k = 0; k < 3 * width; ++k) picture.pixels()[k] = static_cast<std::uint8_t>(random());
    const Bytes before(picture.pixels(), picture.pixels() + 3 * width);
    ApplySaturationToPicture(picture, 1.9);
    for (int k = 0; k < width; ++k) {
      std::uint8_t b = before[3 * k], g = before[3 * k + 1], r = before[3 * k + 2];
      AdjustSaturation(b, g, r, 1.9);
      EXPECT_EQ(Bytes(picture.pixels() + 3 * k, picture.pixels() + 3 * k + 3), (Bytes{b, g, r}))
          << "pixel " << k << " of " << width;
    }
  }
}

TEST(ApplySaturationToPictureTest, BytesPastThePictureStay) {
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(64));
  // Five pixels make 15 bytes. A pass that rounded the row up to 16 would touch byte 15, the blue
  // of the sixth pixel.
  InitPictureHeader(picture.header, 5, 1, 24);
  std::fill(picture.pixels(), picture.pixels() + 64 * 3, std::uint8_t{0});
  for (int k = 0; k < 15; k += 3) picture.pixels()[k] = 200;
  picture.pixels()[15] = 200;  // the sixth pixel is not part of the picture
  ApplySaturationToPicture(picture, 0.5);
  // Pure blue 200 has saturation 1; halved, it lifts green to 100. This shows that the pass did
  // run, without which the two checks below would prove nothing.
  EXPECT_EQ(picture.pixels()[1], 100);
  EXPECT_EQ(picture.pixels()[15], 200);
  EXPECT_EQ(picture.pixels()[16], 0);
}

}  // namespace
}  // namespace kob
