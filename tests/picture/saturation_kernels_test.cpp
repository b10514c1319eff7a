// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/saturation_kernels.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "picture/colour.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;

// AdjustSaturation, the definition every set must match, on `count` triples from `begin`.
Bytes Adjusted(const Bytes& bytes, std::size_t begin, std::size_t count, double s) {
  Bytes out = bytes;
  for (std::size_t k = 0; k < count; ++k) {
    std::uint8_t* p = out.data() + begin + 3 * k;
    AdjustSaturation(p[0], p[1], p[2], s);
  }
  return out;
}

// Factor 0 makes every pixel grey, 1 is not an exact identity, 10 caps most saturations at 1.
constexpr double kFactors[] = {0.0, 0.5, 1.0, 1.5, 2.0, 10.0};

std::string FactorName(double factor) {
  // 1.5 gives "Factor1_5": a test name takes no dot.
  const int tenths = static_cast<int>(factor * 10 + 0.5);
  return "Factor" + std::to_string(tenths / 10) + "_" + std::to_string(tenths % 10);
}

TEST(SaturationKernelsTest, TheSetsRunFromPortableToBest) {
  const std::vector<SaturationKernels>& sets = RunnableSaturationKernels();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(std::string(sets.front().name), "portable");
  EXPECT_EQ(BestSaturationKernels().adjust, sets.back().adjust);
}

// All 2^24 colours, byte 0 varying fastest: greys, ties between channels, 0 and 255 and every
// hue near a sector's boundary are among them. The definition is computed once per factor.
class EveryColourTest : public ::testing::TestWithParam<double> {};

TEST_P(EveryColourTest, EverySetGivesAdjustSaturation) {
  const double factor = GetParam();
  constexpr std::size_t kColours = std::size_t{1} << 24;
  Bytes colours(3 * kColours);
  for (std::size_t c = 0; c < kColours; ++c) {
    colours[3 * c] = static_cast<std::uint8_t>(c);
    colours[3 * c + 1] = static_cast<std::uint8_t>(c >> 8);
    colours[3 * c + 2] = static_cast<std::uint8_t>(c >> 16);
  }
  const Bytes expected = Adjusted(colours, 0, kColours, factor);
  for (const SaturationKernels& kernels : RunnableSaturationKernels()) {
    Bytes bytes = colours;
    kernels.adjust(bytes.data(), kColours, factor);
    for (std::size_t c = 0; c < kColours; ++c) {
      ASSERT_TRUE(bytes[3 * c] == expected[3 * c] && bytes[3 * c + 1] == expected[3 * c + 1] &&
                  bytes[3 * c + 2] == expected[3 * c + 2])
          << kernels.name << ": colour " << +colours[3 * c] << "," << +colours[3 * c + 1] << ","
          << +colours[3 * c + 2] << " gives " << +bytes[3 * c] << "," << +bytes[3 * c + 1] << ","
          << +bytes[3 * c + 2] << " instead of " << +expected[3 * c] << "," << +expected[3 * c + 1]
          << "," << +expected[3 * c + 2];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, EveryColourTest, ::testing::ValuesIn(kFactors),
                         [](const auto& param) { return FactorName(param.param); });

// Runs of 0 to 40 pixels, around every set's step (8 and 16 pixels) and the last pixels of a
// run, at odd offsets, with bytes on both sides that must stay as they were.
TEST(SaturationKernelsTest, RunsOfEveryLengthTouchOnlyTheirPixels) {
  std::mt19937 random(21);
  constexpr std::size_t kGuard = 67;
  for (const SaturationKernels& kernels : RunnableSaturationKernels()) {
    for (double factor : kFactors) {
      for (std::size_t count = 0; count <= 40; ++count) {
        const std::size_t begin = kGuard + 2 * (count % 5) + 1;
        Bytes bytes(begin + 3 * count + kGuard);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        const Bytes expected = Adjusted(bytes, begin, count, factor);
        kernels.adjust(bytes.data() + begin, count, factor);
        for (std::size_t k = 0; k < bytes.size(); ++k) {
          ASSERT_EQ(bytes[k], expected[k])
              << kernels.name << " x " << factor << ", " << count << " pixels, byte "
              << static_cast<long>(k - begin) << " of the run";
        }
      }
    }
  }
}

}  // namespace
}  // namespace kob
