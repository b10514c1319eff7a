// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

// The rows handed to a DecodedRows while the picture is decoded: every row once, in pieces of 16
// from the top down, complete when handed over, and what the receiver changes stays changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture/jpeg_reader.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes PixelBytes(const PictureBuffer& picture) {
  return {picture.pixels(),
          picture.pixels() + static_cast<std::size_t>(picture.width()) * picture.height() * 3};
}

// Records the pieces and inverts each byte it is given, so that a row handed over twice, or
// before the decoder has finished it, shows in the picture.
class InvertingRows final : public DecodedRows {
 public:
  explicit InvertingRows(bool wanted) : wanted_(wanted) {}
  bool Begin(std::int32_t width, std::int32_t height, int /*scaleEighths*/) override {
    ++begins;
    width_ = width;
    size = {width, height};
    return wanted_;
  }
  void Take(std::uint8_t* rows, std::int32_t first, std::int32_t count) override {
    pieces.emplace_back(first, count);
    for (std::size_t k = 0; k < static_cast<std::size_t>(count) * width_ * 3; ++k) rows[k] ^= 0xFF;
  }

  int begins = 0;
  std::pair<int, int> size;
  std::vector<std::pair<int, int>> pieces;  // first, count

 private:
  bool wanted_;
  std::int32_t width_ = 0;
};

struct RowsCase {
  const char* name;
  int width, height;
  test::TestJpegOptions options;
  bool wanted;
  bool handedOver;  // whether Take is called at all
};

TEST(DecodedRowsTest, EveryRowIsHandedOverOnceFromTheTopDown) {
  const RowsCase cases[] = {
      {"baseline", 200, 37, {}, true, true},
      {"progressive", 64, 50, {.progressive = true}, true, true},
      {"greyscale", 48, 16, {.greyscale = true}, true, true},
      {"not wanted", 200, 37, {}, false, false},
      {"cmyk", 40, 20, {.cmyk = true}, true, false},
  };
  const test::TempFolder folder;
  test::RecordingWindowSystem window;
  for (const RowsCase& c : cases) {
    const std::string path = folder / (std::string(c.name) + ".jpg");
    ASSERT_TRUE(test::WriteTestJpeg(path, c.width, c.height, test::GradientPixel, c.options));
    PictureBuffer plain, handed;
    ASSERT_TRUE(plain.Allocate(c.width * c.height));
    ASSERT_TRUE(handed.Allocate(c.width * c.height));
    ASSERT_EQ(ReadJpegFile(path, plain, JpegReadOptions{}, window), JpegReadResult::Loaded);

    InvertingRows rows(c.wanted);
    JpegReadOptions options;
    options.rows = &rows;
    ASSERT_EQ(ReadJpegFile(path, handed, options, window), JpegReadResult::Loaded) << c.name;
    Bytes expected = PixelBytes(plain);
    if (!c.handedOver) {
      EXPECT_TRUE(rows.pieces.empty()) << c.name;
      EXPECT_EQ(PixelBytes(handed), expected) << c.name;
      continue;
    }
    EXPECT_EQ(rows.begins, 1) << c.name;
    EXPECT_EQ(rows.size, std::make_pair(c.width, c.height)) << c.name;
    // Memory rows are bottom-up: the top piece comes first and ends at the last memory row.
    int end = c.height;
    for (std::size_t k = 0; k < rows.pieces.size(); ++k) {
      const auto [first, count] = rows.pieces[k];
      EXPECT_EQ(first + count, end) << c.name << " piece " << k;
      EXPECT_EQ(count, k + 1 < rows.pieces.size() ? 16 : (c.height - 1) % 16 + 1) << c.name;
      end = first;
    }
    EXPECT_EQ(end, 0) << c.name;
    for (auto& b : expected) b ^= 0xFF;
    EXPECT_EQ(PixelBytes(handed), expected) << c.name;
  }
}

// Rows decoded into the receiver's own buffer: each piece holds the rows the picture would have
// held, and the picture's pixels are left as they were.
class RowsElsewhere final : public DecodedRows {
 public:
  bool Begin(std::int32_t width, std::int32_t height, int /*scaleEighths*/) override {
    stride_ = static_cast<std::size_t>(width) * 3;
    assembled.assign(stride_ * static_cast<std::size_t>(height), 0);
    piece_.assign(stride_ * 16, 0);
    return true;
  }
  std::uint8_t* PieceRows(std::int32_t, std::int32_t count) override {
    return count <= 16 ? piece_.data() : nullptr;
  }
  void Take(std::uint8_t* rows, std::int32_t first, std::int32_t count) override {
    EXPECT_EQ(rows, piece_.data());
    std::copy(rows, rows + stride_ * static_cast<std::size_t>(count),
              assembled.begin() + static_cast<std::ptrdiff_t>(stride_ * first));
  }

  Bytes assembled;

 private:
  std::size_t stride_ = 0;
  Bytes piece_;
};

TEST(DecodedRowsTest, RowsDecodedElsewhereLeaveThePictureAsItWas) {
  const test::TempFolder folder;
  test::RecordingWindowSystem window;
  const std::string path = folder / "picture.jpg";
  ASSERT_TRUE(test::WriteTestJpeg(path, 120, 45, test::GradientPixel));
  PictureBuffer plain, handed;
  ASSERT_TRUE(plain.Allocate(120 * 45));
  ASSERT_TRUE(handed.Allocate(120 * 45));
  ASSERT_EQ(ReadJpegFile(path, plain, JpegReadOptions{}, window), JpegReadResult::Loaded);
  std::fill(handed.pixels(), handed.pixels() + 120 * 45 * 3, std::uint8_t{0x5A});

  RowsElsewhere rows;
  JpegReadOptions options;
  options.rows = &rows;
  ASSERT_EQ(ReadJpegFile(path, handed, options, window), JpegReadResult::Loaded);
  EXPECT_EQ(handed.width(), 120);
  EXPECT_EQ(handed.height(), 45);
  EXPECT_EQ(rows.assembled, PixelBytes(plain));
  EXPECT_EQ(PixelBytes(handed), Bytes(120 * 45 * 3, 0x5A));
}

}  // namespace
}  // namespace kob
