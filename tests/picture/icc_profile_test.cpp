// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/icc_profile.h"
#include "tests/support/jpeg_segment_fixtures.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Chunks = std::vector<Bytes>;

// Checks that the ICC chunks of a JPEG are joined into one profile, and that a profile comes out
// only when it is whole and RGB. A table of chunk lists, built from kRgb and altered one fault at
// a time, feeds one parameterised test that expects either the exact bytes of kRgb or an empty
// profile with a reason. Separate tests cover an empty list, the flag for too many chunks, and a
// large profile split into segments and assembled again.
const Bytes kRgb = test::IccProfileBytes("RGB ", 3000);

// kRgb in three chunks of 1000 bytes.
Chunks RgbChunks() { return test::IccChunkPayloads(kRgb, 1000); }

struct IccCase {
  const char* name;
  Chunks chunks;
  bool carried;           // the profile is kRgb
  const char* problem;    // a part of the reason; empty when carried
};

void PrintTo(const IccCase& c, std::ostream* out) { *out << c.name; }

// Builds a list from zero-based indices, which may repeat or leave out a chunk. The numbers inside
// the payloads count from 1 and stay as they were, so {0, 2} drops the chunk that calls itself 2.
Chunks Reordered(Chunks chunks, std::vector<int> order) {
  Chunks out;
  for (const int i : order) out.push_back(chunks[static_cast<std::size_t>(i)]);
  return out;
}

// Overwrites the first four bytes with the length, high byte first: 3001 becomes 00 00 0B B9. The
// profile is a copy, so kRgb keeps its true length; it must hold at least four bytes.
Bytes LengthSaid(Bytes profile, std::uint32_t length) {
  for (int i = 0; i < 4; ++i) profile[static_cast<std::size_t>(i)] =
      static_cast<std::uint8_t>(length >> (24 - 8 * i));
  return profile;
}

std::vector<IccCase> Cases() {
  const Chunks rgb = RgbChunks();
  Chunks disagreeing = rgb;
  // The identifier takes bytes 0 to 11, the chunk's number is byte 12 and the count byte 13. Here
  // the second chunk claims 4 chunks while the other two claim 3.
  disagreeing[1][13] = 4;
  Chunks numberZero = rgb;
  numberZero[0][12] = 0;
  return {
      {"RgbInOneChunk", test::IccChunkPayloads(kRgb, 65519), true, ""},
      {"RgbInThreeChunks", rgb, true, ""},
      {"ChunksOutOfOrder", Reordered(rgb, {2, 0, 1}), true, ""},
      {"Cmyk", test::IccChunkPayloads(test::IccProfileBytes("CMYK", 800), 1000), false, "CMYK"},
      {"Grey", test::IccChunkPayloads(test::IccProfileBytes("GRAY", 800), 1000), false, "GRAY"},
      {"ChunkDuplicated", Reordered(rgb, {0, 1, 1, 2}), false, "chunk 2 twice"},
      {"ChunkMissing", Reordered(rgb, {0, 2}), false, "chunk 2 of 3 missing"},
      {"CountsDisagree", disagreeing, false, "disagree"},
      {"ChunkNumberZero", numberZero, false, "chunk 0 of 3"},
      {"ChunkNumberAboveTheCount", {test::IccChunkPayload(2, 1, kRgb)}, false, "chunk 2 of 1"},
      {"ShorterThanItsHeaderSays",
       test::IccChunkPayloads(LengthSaid(kRgb, 3001), 1000), false, "not the length"},
      {"LongerThanItsHeaderSays",
       test::IccChunkPayloads(LengthSaid(kRgb, 2999), 1000), false, "not the length"},
      {"NoRoomForAHeader", {test::IccChunkPayload(1, 1, Bytes(64, 0))}, false, "not the length"},
      {"ChunkWithoutItsNumbers", {test::SegmentPayload(std::string("ICC_PROFILE\0", 12), {1})},
       false, "without its header"},
  };
}

class IccProfileTest : public ::testing::TestWithParam<IccCase> {};

TEST_P(IccProfileTest, IsAssembledAsLibjpegDoesAndCarriedOnlyForRgb) {
  const IccCase& c = GetParam();
  const AssembledIccProfile got = IccProfileForRgbOutput(c.chunks);
  if (c.carried) {
    EXPECT_EQ(got.profile, kRgb);
    EXPECT_EQ(got.problem, "");
  } else {
    EXPECT_TRUE(got.profile.empty());
    // Only a part of the reason is compared. An empty text would be found in any reason, so a
    // refused row needs a text of its own.
    EXPECT_NE(got.problem.find(c.problem), std::string::npos) << got.problem;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, IccProfileTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<IccCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(IccProfile, NoChunksIsNoProfileAndNoProblem) {
  const AssembledIccProfile got = IccProfileForRgbOutput({});
  EXPECT_TRUE(got.profile.empty());
  EXPECT_EQ(got.problem, "");
}

TEST(IccProfile, MoreChunksThanANumberHoldsIsAProblem) {
  // The chunks themselves are good here, so the problem can only come from the flag.
  const AssembledIccProfile got = IccProfileForRgbOutput(RgbChunks(), true);
  EXPECT_TRUE(got.profile.empty());
  EXPECT_NE(got.problem.find("255"), std::string::npos) << got.problem;
}

// A large profile is split as libjpeg's jpeg_write_icc_profile splits it, and assembles again.
TEST(IccProfile, SegmentsSplitAtLibjpegsChunkSizeAndAssembleAgain) {
  const Bytes large = test::IccProfileBytes("RGB ", 150'000);
  const Chunks segments = IccProfileSegments(large);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0].size(), 65533u);
  EXPECT_EQ(segments[1].size(), 65533u);
  // The last segment holds the rest: 150000 - 131038 = 18962 profile bytes and 14 bytes in front,
  // 18976 in all.
  EXPECT_EQ(segments[2].size(), 14u + 150'000u - 2 * 65519u);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    EXPECT_EQ(segments[i][12], i + 1);
    EXPECT_EQ(segments[i][13], 3);
  }
  EXPECT_EQ(AssembleIccProfile(segments).profile, large);
  EXPECT_TRUE(IccProfileSegments({}).empty());
}

}  // namespace
}  // namespace kob
