// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/gamma_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "picture/colour.h"
#include "picture/picture_buffer.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The plain lookup every set must match.
Bytes PlainLookup(const Bytes& bytes, std::size_t begin, std::size_t count,
                  const GammaTables& tables) {
  Bytes out = bytes;
  for (std::size_t k = 0; k < count; ++k) {
    std::uint8_t& b = out[begin + k];
    b = (k % 3 == 0) ? tables.blue[b] : (k % 3 == 1) ? tables.green[b] : tables.red[b];
  }
  return out;
}

// Tables of random bytes: unlike real gamma curves they are neither monotonic nor alike, so a
// set that looked up a neighbour's entry or another channel's table would show it.
GammaTables RandomTables(std::mt19937& random) {
  GammaTables tables;
  for (auto* table : {&tables.blue, &tables.green, &tables.red}) {
    for (auto& entry : *table) entry = static_cast<std::uint8_t>(random());
  }
  return tables;
}

TEST(GammaKernelsTest, TheSetsRunFromPortableToBest) {
  const std::vector<GammaKernels>& sets = RunnableGammaKernels();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(std::string(sets.front().name), "portable");
  EXPECT_EQ(BestGammaKernels().apply, sets.back().apply);
}

// Every set on pixel counts around its block sizes (64 pixels, 32, and the pixels of two
// blocks) and odd ones, at each start offset within a vector, with bytes on both sides that
// must stay.
TEST(GammaKernelsTest, EverySetGivesThePlainLookup) {
  std::mt19937 random(11);
  const std::size_t pixelCounts[] = {0,   1,   2,   31,  32,  33,  63,  64,  65,  127,
                                     128, 129, 191, 192, 193, 333, 1021, 4099, 65537};
  constexpr std::size_t kGuard = 64;
  for (const GammaKernels& kernels : RunnableGammaKernels()) {
    for (std::size_t pixels : pixelCounts) {
      const std::size_t count = pixels * 3;
      const std::size_t begin = kGuard + random() % 7;
      Bytes bytes(begin + count + kGuard);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      const GammaTables tables = RandomTables(random);
      const Bytes expected = PlainLookup(bytes, begin, count, tables);
      kernels.apply(bytes.data() + begin, count, tables);
      for (std::size_t k = 0; k < bytes.size(); ++k) {
        ASSERT_EQ(bytes[k], expected[k]) << kernels.name << ", " << pixels << " pixels, byte "
                                         << static_cast<long>(k - begin) << " of the picture";
      }
    }
  }
}

// Every byte value through every channel: each of the 3 x 256 entries is looked up.
TEST(GammaKernelsTest, EveryEntryOfEveryChannel) {
  std::mt19937 random(12);
  for (const GammaKernels& kernels : RunnableGammaKernels()) {
    const GammaTables tables = RandomTables(random);
    Bytes bytes(3 * 256 * 3);  // each value at each of the three places, pixel after pixel
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k / 3);
    const Bytes expected = PlainLookup(bytes, 0, bytes.size(), tables);
    kernels.apply(bytes.data(), bytes.size(), tables);
    EXPECT_EQ(bytes, expected) << kernels.name;
  }
}

// The picture entry point on a photograph-sized odd picture with real gamma tables.
TEST(GammaKernelsTest, ApplyGammaToPictureOnAnOddPicture) {
  std::mt19937 random(13);
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(1023 * 767));
  InitPictureHeader(picture.header, 1023, 767, 24);
  const std::size_t count = std::size_t{1023} * 767 * 3;
  Bytes bytes(count);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  std::copy(bytes.begin(), bytes.end(), picture.pixels());
  const GammaTables tables = BuildGammaTables(1.8, 1.0, 0.45);
  const Bytes expected = PlainLookup(bytes, 0, count, tables);
  ApplyGammaToPicture(picture, tables);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), picture.pixels()));
}

}  // namespace
}  // namespace kob
