// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

// The path of a large picture to the ladder's sizes: a reduced-scale decode to at least 1024
// wide, the antialiasing reduction to 1024 and the ladder's cubic step to 800. Its aliasing is
// measured on a zone plate and its faithfulness on the mosaic photograph, each beside the
// straight cubic reduction of the full-size decode, which aliases badly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "picture/scaler.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using test::PixelAt;

constexpr int kTargetWidth = 800;
constexpr int kDecodeBound = 1024;  // the ladder's start: the decode and the pre-reduction's width

// A picture and a scaler for pictures of up to `pixels`, and room for the 800-wide result.
struct Workspace {
  explicit Workspace(std::int32_t pixels) {
    EXPECT_TRUE(picture.Allocate(pixels) && output.Allocate(800 * 600) && scaler.Allocate(pixels));
  }
  PictureBuffer picture;
  PictureBuffer output;
  PictureScaler scaler;
};

// The new path: reduced-scale decode, antialiasing reduction to 1024, ladder to 800. The
// decoded size is checked against what the scale must give.
void ReduceLargePicture(const std::string& path, Workspace& work, int expectedEighths,
                        PictureSize expectedDecoded) {
  test::RecordingWindowSystem window;
  JpegReadOptions options;
  options.minimumWidth = kDecodeBound;
  JpegReadInfo info;
  ASSERT_EQ(ReadJpegFile(path, work.picture, options, window, &info), JpegReadResult::Loaded);
  EXPECT_EQ(info.scaleEighths, expectedEighths);
  ASSERT_EQ(work.picture.width(), expectedDecoded.width);
  ASSERT_EQ(work.picture.height(), expectedDecoded.height);
  ASSERT_TRUE(work.scaler.ReduceAntialiased(
      work.picture, FittedSize({work.picture.width(), work.picture.height()}, kDecodeBound)));
  const PictureSize size =
      work.scaler.ReduceToWidth(work.picture, work.output, kTargetWidth, window);
  InitPictureHeader(work.output.header, size.width, size.height, 24);
}

void DecodeFullSize(const std::string& path, Workspace& work) {
  test::RecordingWindowSystem window;
  ASSERT_EQ(ReadJpegFile(path, work.picture, false, window), JpegReadResult::Loaded);
}

// Today's path: the full-size decode straight down the cubic ladder.
void ReduceByLadderOnly(Workspace& work) {
  test::RecordingWindowSystem window;
  const PictureSize size =
      work.scaler.ReduceToWidth(work.picture, work.output, kTargetWidth, window);
  InitPictureHeader(work.output.header, size.width, size.height, 24);
}

// ---- Zone plate ----

constexpr int kPlateWidth = 6000;
constexpr int kPlateHeight = 4500;
constexpr double kPlateRatio = 7.5;  // 6000 -> 800
// The plate's phase is pi r^2 / (3 W), so its local frequency r / (3 W) cycles per pixel.
constexpr double kPlateChirp = std::numbers::pi / (3.0 * kPlateWidth);

// 128 + 127 cos(pi r^2 / (3 W)), r from the picture's centre to the pixel's centre. The cosine of
// dx^2 + dy^2 comes from tables of each axis: cos(a + b) = cos a cos b - sin a sin b.
test::PixelFunction ZonePlate() {
  auto axis = [](int size, bool sine) {
    std::vector<double> values(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
      const double d = i + 0.5 - size / 2.0;
      values[i] = sine ? std::sin(kPlateChirp * d * d) : std::cos(kPlateChirp * d * d);
    }
    return values;
  };
  auto tables = std::make_shared<std::vector<std::vector<double>>>(
      std::vector<std::vector<double>>{axis(kPlateWidth, false), axis(kPlateWidth, true),
                                       axis(kPlateHeight, false), axis(kPlateHeight, true)});
  return [tables](int x, int y) {
    const auto& t = *tables;
    const double c = t[0][x] * t[2][y] - t[1][x] * t[3][y];
    const auto level = static_cast<std::uint8_t>(std::lround(128 + 127 * c));
    return test::Rgb{level, level, level};
  };
}

// The spread of the output's pixels whose source position carries more than 1.3 times the
// output's Nyquist frequency: an ideal reduction leaves them flat grey, aliasing puts rings there.
double AliasedDeviation(const PictureBuffer& reduced) {
  const double threshold = 1.3 * 0.5 / kPlateRatio;  // cycles per source pixel
  double sum = 0;
  double squares = 0;
  double count = 0;
  for (int y = 0; y < reduced.height(); ++y) {
    for (int x = 0; x < reduced.width(); ++x) {
      const double dx = (x + 0.5) * kPlateRatio - kPlateWidth / 2.0;
      const double dy = (y + 0.5) * kPlateRatio - kPlateHeight / 2.0;
      if (std::sqrt(dx * dx + dy * dy) / (3.0 * kPlateWidth) <= threshold) continue;
      const double level = PixelAt(reduced, x, y).green;
      sum += level;
      squares += level * level;
      count += 1;
    }
  }
  EXPECT_GT(count, 100000) << "most of the picture lies beyond the threshold";
  const double mean = sum / count;
  return std::sqrt(squares / count - mean * mean);
}

TEST(LargePictureQualityTest, ZonePlateKeepsNoRingsAboveTheOutputsNyquistFrequency) {
  test::TempFolder folder;
  const std::string plate = folder / "zone-plate.jpg";
  ASSERT_TRUE(test::WriteTestJpeg(plate, kPlateWidth, kPlateHeight, ZonePlate(),
                                  {.quality = 95, .fullChroma = true}));
  Workspace work(1500 * 1125);
  ReduceLargePicture(plate, work, 2, {1500, 1125});
  ASSERT_EQ(work.output.width(), 800);
  ASSERT_EQ(work.output.height(), 600);
  const double deviation = AliasedDeviation(work.output);
  RecordProperty("aliased_deviation", std::to_string(deviation));
  // 15 grey levels: rings of about a sixth of the plate's amplitude at most, where an alias of
  // full strength gives 127 / sqrt(2) = 90.
  EXPECT_LE(deviation, 15.0);

  Workspace full(kPlateWidth * kPlateHeight);
  DecodeFullSize(plate, full);
  ReduceByLadderOnly(full);
  const double ladderDeviation = AliasedDeviation(full.output);
  RecordProperty("ladder_only_aliased_deviation", std::to_string(ladderDeviation));
  EXPECT_GT(ladderDeviation, 50.0) << "the measure no longer sees the cubic step's aliasing";
}

// ---- The mosaic photograph ----

const std::string kMosaic = std::string(KOB_TEST_DATA) + "/photos/mosaic-4000x3000.jpg";

// A plain Lanczos-3 reduction of one axis in double, written apart from the program's: the
// kernel stretched by the ratio, centres at (j + 0.5) r - 0.5, the end samples repeated.
std::vector<double> LanczosAxis(const std::vector<double>& in, int n, int lines, int m) {
  const double ratio = static_cast<double>(n) / m;
  auto kernel = [](double x) {
    if (x == 0) return 1.0;
    if (std::abs(x) >= 3) return 0.0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
  };
  std::vector<double> out(static_cast<std::size_t>(m) * lines);
  for (int j = 0; j < m; ++j) {
    const double centre = (j + 0.5) * ratio - 0.5;
    std::vector<std::pair<int, double>> taps;
    double total = 0;
    for (int i = static_cast<int>(std::floor(centre - 3 * ratio)); i <= centre + 3 * ratio; ++i) {
      const double w = kernel((i - centre) / ratio);
      taps.emplace_back(std::clamp(i, 0, n - 1), w);
      total += w;
    }
    for (int line = 0; line < lines; ++line) {
      double sum = 0;
      for (const auto& [i, w] : taps) sum += w * in[static_cast<std::size_t>(line) * n + i];
      // Lines of the output are the columns of the input: the next pass reads them as rows.
      out[static_cast<std::size_t>(j) * lines + line] = sum / total;
    }
  }
  return out;
}

// The full-size decode reduced to width x height, per channel (blue, green, red), rows from the
// top, in double.
std::vector<std::vector<double>> ReferenceReduction(const PictureBuffer& picture, int width,
                                                    int height) {
  std::vector<std::vector<double>> channels;
  for (int ch = 0; ch < 3; ++ch) {
    std::vector<double> plane(static_cast<std::size_t>(picture.width()) * picture.height());
    for (int y = 0; y < picture.height(); ++y) {
      const std::uint8_t* row =
          picture.pixels() +
          static_cast<std::size_t>(picture.height() - 1 - y) * picture.width() * 3;
      for (int x = 0; x < picture.width(); ++x) plane[y * picture.width() + x] = row[x * 3 + ch];
    }
    // Rows pass (giving columns), then the columns pass (giving rows again).
    const std::vector<double> columns =
        LanczosAxis(plane, picture.width(), picture.height(), width);
    channels.push_back(LanczosAxis(columns, picture.height(), width, height));
  }
  return channels;
}

double Psnr(const PictureBuffer& picture, const std::vector<std::vector<double>>& reference) {
  double squares = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const test::Rgb p = PixelAt(picture, x, y);
      const double levels[3] = {static_cast<double>(p.blue), static_cast<double>(p.green),
                                static_cast<double>(p.red)};
      for (int ch = 0; ch < 3; ++ch) {
        const double d =
            levels[ch] - reference[ch][static_cast<std::size_t>(y) * picture.width() + x];
        squares += d * d;
      }
    }
  }
  const double mean = squares / (3.0 * picture.width() * picture.height());
  return 10 * std::log10(255.0 * 255.0 / mean);
}

TEST(LargePictureQualityTest, MosaicIsCloseToAnIdealReductionOfTheFullPicture) {
  Workspace full(4000 * 3000);
  DecodeFullSize(kMosaic, full);
  const std::vector<std::vector<double>> reference = ReferenceReduction(full.picture, 800, 600);
  ReduceByLadderOnly(full);
  ASSERT_EQ(full.output.width(), 800);
  ASSERT_EQ(full.output.height(), 600);
  const double ladderPsnr = Psnr(full.output, reference);

  Workspace work(1500 * 1125);
  ReduceLargePicture(kMosaic, work, 3, {1500, 1125});
  ASSERT_EQ(work.output.width(), 800);
  ASSERT_EQ(work.output.height(), 600);
  const double psnr = Psnr(work.output, reference);
  RecordProperty("psnr_db", std::to_string(psnr));
  RecordProperty("ladder_only_psnr_db", std::to_string(ladderPsnr));
  // 28 dB: what remains is the cubic step's own sharpening and the DCT scaling's softness.
  EXPECT_GE(psnr, 28.0);
  EXPECT_LT(ladderPsnr, 25.0) << "the measure no longer sees the cubic step's aliasing";
}

}  // namespace
}  // namespace kob
