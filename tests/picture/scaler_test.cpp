// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "picture/jpeg_reader.h"
#include "picture/resample_kernels.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/random_bytes.h"

namespace kob::test {

// The scaler's steps one by one, which only the tests call.
class ScalerProbe {
 public:
  explicit ScalerProbe(PictureScaler& scaler) : scaler_(scaler) {}
  bool ScalePicture(const std::uint8_t* src, std::uint8_t* dst, int w1, int h1, int w2, int h2,
                    ProgressBar& progress) {
    return scaler_.ScalePicture(src, dst, w1, h1, w2, h2, progress);
  }
  void SplitPlanes(const std::uint8_t* src, int width, int height) {
    scaler_.SplitPlanes(src, width, height);
  }
  bool ResampleRows(int n, int m, int rows, ProgressBar& progress) {
    return scaler_.ResampleRows(n, m, rows, progress);
  }
  void TransposePlanes(int rows, int columns) { scaler_.TransposePlanes(rows, columns); }
  void MergePlanes(std::uint8_t* dst, int width, int height) const {
    scaler_.MergePlanes(dst, width, height);
  }
  std::uint8_t* planeIn(int channel) { return scaler_.planeIn(channel); }
  std::uint8_t* planeOut(int channel) { return scaler_.planeOut(channel); }

 private:
  PictureScaler& scaler_;
};

}  // namespace kob::test

namespace kob {
namespace {

using test::RandomBytes;

test::ScalerProbe Steps(PictureScaler& scaler) { return test::ScalerProbe(scaler); }

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kMaxPixel = 786432;  // 1024 x 768 pixels

// ---- The reduction written out plainly, one operation after the other, for comparison. ----

struct Planes {
  Bytes channel[3];
};

Bytes ReferenceRow(const Bytes& row, int m) {
  const int n = static_cast<int>(row.size());
  const float step = static_cast<float>(n / (m + static_cast<double>(0.0001f)));
  Bytes out(m);
  for (int j = 0; j < m; ++j) {
    const double x = j * static_cast<double>(step);
    const int i = static_cast<int>(x);
    const double t = x - i;
    auto tap = [&](int k) { return static_cast<int>(row[std::clamp(k, 0, n - 1)]); };
    const int p0 = tap(i - 1), p1 = tap(i), p2 = tap(i + 1), p3 = tap(i + 2);
    const double v =
        ((((p3 - p2 - p0 + p1) * t + (2 * (p0 - p1) - p3 + p2)) * t + (p2 - p0)) * t) + p1;
    int level = static_cast<int>(v);
    if (level < 0) level = 0;
    if (level > 255) level = 255;
    out[j] = static_cast<std::uint8_t>(level);
  }
  return out;
}

// Rows of n bytes to rows of m bytes, r rows.
Bytes ReferenceResampleRows(const Bytes& plane, int n, int m, int r) {
  Bytes out(static_cast<std::size_t>(m) * r);
  for (int row = 0; row < r; ++row) {
    const Bytes in(plane.begin() + static_cast<std::ptrdiff_t>(row) * n,
                   plane.begin() + static_cast<std::ptrdiff_t>(row + 1) * n);
    const Bytes reduced = ReferenceRow(in, m);
    std::copy(reduced.begin(), reduced.end(), out.begin() + static_cast<std::ptrdiff_t>(row) * m);
  }
  return out;
}

Bytes ReferenceScale(const Bytes& src, int w1, int h1, int w2, int h2) {
  Bytes dst(static_cast<std::size_t>(w2) * h2 * 3);
  for (int ch = 0; ch < 3; ++ch) {
    Bytes plane(static_cast<std::size_t>(w1) * h1);
    for (std::size_t k = 0; k < plane.size(); ++k) plane[k] = src[3 * k + ch];
    const Bytes rows = ReferenceResampleRows(plane, w1, w2, h1);
    Bytes transposed(rows.size());
    for (int i = 0; i < h1; ++i) {
      for (int j = 0; j < w2; ++j) transposed[j * h1 + i] = rows[i * w2 + j];
    }
    const Bytes columns = ReferenceResampleRows(transposed, h1, h2, w2);
    for (int y = 0; y < h2; ++y) {
      for (int x = 0; x < w2; ++x)
        dst[(static_cast<std::size_t>(y) * w2 + x) * 3 + ch] = columns[x * h2 + y];
    }
  }
  return dst;
}

struct Reduced {
  Bytes pixels;
  int width = 0;
  int height = 0;
};

// The ladder along the long side, each rung's size from the first picture's shape.
Reduced ReferenceReduce(Bytes pixels, int width, int height, int target) {
  const PictureSize shape{width, height};
  const bool portrait = height > width;
  for (int w : kLadderWidths) {
    if (w >= (portrait ? height : width) || w < target) continue;
    const PictureSize next = FittedSize(shape, w);
    pixels = ReferenceScale(pixels, width, height, next.width, next.height);
    width = next.width;
    height = next.height;
  }
  return {pixels, width, height};
}

// ---- Fixtures ----

class ScalerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scaler.Allocate(kMaxPixel));
    ASSERT_TRUE(source.Allocate(kMaxPixel));
    ASSERT_TRUE(output.Allocate(kMaxPixel));
  }
  void Load(const Bytes& pixels, int width, int height) {
    ASSERT_LE(pixels.size(), static_cast<std::size_t>(kMaxPixel) * 3);
    std::memcpy(source.pixels(), pixels.data(), pixels.size());
    InitPictureHeader(source.header, width, height, 24);
  }
  Bytes Output(PictureSize size) const {
    return {output.pixels(),
            output.pixels() + static_cast<std::size_t>(size.width) * size.height * 3};
  }

  PictureScaler scaler;
  PictureBuffer source;
  PictureBuffer output;
  test::RecordingWindowSystem window;
};

// ---- ReadTargetWidth and FittedSize ----

TEST(ReadTargetWidthTest, ReadsTheLeadingNumberOfTheLine) {
  const struct {
    const char* line;
    int width;
  } cases[] = {
      {"800x600", 800},   {"640x480", 640},
      {"480x360", 480},   {"400x300", 400},
      {"320x240", 320},   {"240x180", 240},
      {"160x120", 160},   {"x160", 160},  // the x becomes a blank, which %d skips
      {"  320x240", 320}, {"+640", 640},
      {"-5", -5},         {"", 0},  // no line text: no number
      {"abc", 0},         {"99999999999", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadTargetWidth(c.line), c.width) << c.line;
}

TEST(ReadTargetWidthTest, LooksAtTheFirst31BytesOnly) {
  const std::string padded = std::string(31, ' ') + "640";
  EXPECT_EQ(ReadTargetWidth(padded), 0);
  EXPECT_EQ(ReadTargetWidth(std::string(28, ' ') + "640x480"), 640);
}

TEST(FittedSizeTest, TheLongSideTakesTheFrameTheOtherKeepsTheProportionRoundedOnce) {
  const struct {
    int width, height, longSide, expectedWidth, expectedHeight;
  } cases[] = {
      {1024, 768, 800, 800, 600},    {640, 480, 320, 320, 240},
      {1025, 768, 800, 800, 600},    // 1025 x 3 / 4 = 768: 4:3, as the ladder's heights
      {6000, 4000, 800, 800, 533},   {6000, 4000, 480, 480, 320},  // 533.3, rounded once
      {1280, 720, 800, 800, 450},    {1280, 720, 320, 320, 180},
      {1280, 1024, 800, 800, 640},   // wider than tall: bounded by its width
      {480, 640, 320, 240, 320},     {3024, 4032, 800, 600, 800},  // 3:4 portraits
      {4000, 6000, 800, 533, 800},   {4000, 6000, 2560, 1707, 2560},  // 2:3, 1706.7
      {1000, 1000, 800, 800, 800},   // square: by its width
      {1000, 1, 800, 800, 1},        {1, 1000, 800, 1, 800},  // at least one pixel
      {46340, 46339, 800, 800, 800},  // the product needs 64 bits
  };
  for (const auto& c : cases) {
    const PictureSize size = FittedSize({c.width, c.height}, c.longSide);
    EXPECT_EQ(size.width, c.expectedWidth) << c.width << "x" << c.height << " -> " << c.longSide;
    EXPECT_EQ(size.height, c.expectedHeight) << c.width << "x" << c.height << " -> " << c.longSide;
  }
  EXPECT_EQ(ProportionalSide(0, 480, 320), 0);
  EXPECT_EQ(ProportionalSide(640, 0, 320), 0);
}

// ---- ResampleRows ----

// The program's two example rows, in rows of one (the plain loop), sixteen and twenty (the
// strips, one of them overlapping) to cover every path.
TEST_F(ScalerTest, ResampleRowsGivesTheExampleRows) {
  const struct {
    Bytes in, out;
  } cases[] = {
      {{0, 0, 0, 255, 255, 255, 255, 255}, {0, 0, 169, 255, 255, 255}},
      {{10, 20, 30, 40, 50, 60, 70, 80}, {10, 24, 35, 49, 64, 77}},
  };
  for (const auto& c : cases) {
    for (int rows : {1, 16, 20}) {
      for (int ch = 0; ch < 3; ++ch) {
        for (int r = 0; r < rows; ++r) {
          std::memcpy(Steps(scaler).planeIn(ch) + 8 * r, c.in.data(), 8);
        }
      }
      ASSERT_TRUE(Steps(scaler).ResampleRows(8, 6, rows, window));
      for (int ch = 0; ch < 3; ++ch) {
        for (int r = 0; r < rows; ++r) {
          EXPECT_EQ(
              Bytes(Steps(scaler).planeOut(ch) + 6 * r, Steps(scaler).planeOut(ch) + 6 * r + 6),
              c.out)
              << "rows " << rows << " channel " << ch << " row " << r;
        }
      }
    }
  }
}

TEST_F(ScalerTest, ResampleRowsMatchesThePlainFormulaOnRandomSizes) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const int n = 1 + static_cast<int>(random() % 700);
    const int m = 1 + static_cast<int>(random() % 700);
    const int rows = 1 + static_cast<int>(random() % 70);
    Bytes planes[3];
    for (int ch = 0; ch < 3; ++ch) {
      planes[ch] = RandomBytes(static_cast<std::size_t>(n) * rows, round * 3 + ch);
      std::memcpy(Steps(scaler).planeIn(ch), planes[ch].data(), planes[ch].size());
    }
    ASSERT_TRUE(Steps(scaler).ResampleRows(n, m, rows, window));
    for (int ch = 0; ch < 3; ++ch) {
      const Bytes expected = ReferenceResampleRows(planes[ch], n, m, rows);
      ASSERT_EQ(Bytes(Steps(scaler).planeOut(ch), Steps(scaler).planeOut(ch) + expected.size()),
                expected)
          << n << " -> " << m << ", " << rows << " rows, channel " << ch;
    }
  }
}

// Taps that exercise every path of the kernels: random levels, sharp edges that overshoot both
// ways, equal taps (flat areas), taps one level apart whose results lie a hair below a level, and
// taps a few levels apart, which a fraction a hair short of one can leave to the formula itself.
Bytes TapRow(int count, int kind, std::mt19937& random) {
  Bytes row = RandomBytes(count, static_cast<std::uint32_t>(random()));
  for (auto& b : row) {
    if (kind == 1) b = (b & 1) ? 255 : 0;
    if (kind == 2) b = 77;
    if (kind == 3) b = static_cast<std::uint8_t>(120 + (b & 1));
    if (kind == 4) b = static_cast<std::uint8_t>(119 + b % 5);
  }
  return row;
}

double Fraction(int round, std::mt19937& random) {
  if (round % 7 == 0) return 0.0;
  if (round % 7 == 1) return std::ldexp(static_cast<double>(random() % 64), -23);  // tiny
  if (round % 7 == 2) return 0.5;
  if (round % 7 == 3) {
    // A hair short of one, as the ladder's steps give: the bounds of NearOne, just beyond them,
    // and the steps' own shortest and longest.
    static const double kShort[] = {0x1p-30, 0x1p-12,  0x1p-31, 0x1.0001p-12, 9.5367431640625e-07,
                                    1.5163421630859375e-04};
    const double e = random() % 3 == 0
                         ? kShort[random() % 6]
                         : std::ldexp(1.0 + static_cast<double>(random() % 1024) / 1024.0,
                                      -12 - static_cast<int>(random() % 19));
    return 1.0 - e;
  }
  return std::ldexp(static_cast<double>(random() % (1u << 23)), -23);
}

// Every kernel set the processor can run, not only the one it would choose, against the plain
// formula, over the fractions a pass can meet.
TEST(ResampleKernelsTest, VectorKernelsGiveThePlainFormulasBytes) {
  for (const ResampleKernels& kernels : RunnableResampleKernels()) {
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
      // Rows just over 1024 bytes too, where a kernel's batches of blocks may end short of the end.
      const int count = (round % 5 == 0)   ? 37
                        : (round % 5 == 1) ? 1025 + static_cast<int>(random() % 64)
                                           : 64 + static_cast<int>(random() % 700);
      Bytes rows[4];
      for (auto& row : rows) row = TapRow(count, round % 5, random);
      const double t = Fraction(round, random);
      Bytes a(count);
      kernels.combineRows(rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(), t,
                          a.data(), count);
      for (int x = 0; x < count; ++x) {
        ASSERT_EQ(a[x], CubicSample(rows[0][x], rows[1][x], rows[2][x], rows[3][x], t))
            << kernels.name << " t " << t << " at " << x;
      }
    }
  }
}

// The strip shapes of the passes: a plane strip (16 lanes), a picture strip of 16 rows (48 lanes
// in one call) and one of 64 rows (192 bytes a column, taken 64 lanes a call).
TEST(ResampleKernelsTest, StripKernelsGiveThePlainFormulasBytes) {
  struct Shape {
    int stride, lanes;
  };
  for (const ResampleKernels& kernels : RunnableResampleKernels()) {
    std::mt19937 random(4);
    for (const Shape shape : {Shape{16, 16}, Shape{48, 48}, Shape{192, 64}}) {
      const int stride = shape.stride;
      for (int round = 0; round < 200; ++round) {
        const int columns = 40, outColumns = 30;
        Bytes strip = TapRow(columns * stride + kStripSlack, round % 5, random);
        std::vector<std::int32_t> base(outColumns);
        std::vector<double> t(outColumns);
        std::vector<CubicDigits> digits(outColumns);
        for (int j = 0; j < outColumns; ++j) {
          base[j] = static_cast<std::int32_t>(random() % (columns - 3));
          t[j] = Fraction(round + j, random);
          digits[j] = MakeCubicDigits(t[j]);
        }
        Bytes out(outColumns * stride + kStripSlack);
        for (int lane = 0; lane < stride; lane += shape.lanes) {
          kernels.resampleStrip(strip.data() + lane, stride, base.data(), t.data(), digits.data(),
                                outColumns, shape.lanes, out.data() + lane, stride);
        }
        for (int j = 0; j < outColumns; ++j) {
          for (int lane = 0; lane < stride; ++lane) {
            const std::uint8_t* p = strip.data() + base[j] * stride + lane;
            ASSERT_EQ(out[j * stride + lane],
                      CubicSample(p[0], p[stride], p[2 * stride], p[3 * stride], t[j]))
                << kernels.name << " stride " << stride << " column " << j << " lane " << lane;
          }
        }
      }
    }
  }
}

// The edges of the kernels' blocks and checks: rows shorter than a block or of odd length, and
// the fractions whose first answers lie next to a whole level (0 copies p1; a hair above 0 or
// below 1 leaves the result a hair from p1 or p2, where nearly every lane must be computed again).
TEST(ResampleKernelsTest, KernelsGiveThePlainFormulasBytesAtTheEdges) {
  // Also the bounds of NearOne, where the kernels answer from the taps' order.
  const double fractions[] = {0.0,           std::ldexp(1.0, -23), 0.5, 1.0 - std::ldexp(1.0, -23),
                              1.0 - 1e-7,    1.0 - std::ldexp(1.0, -20),
                              1.0 - std::ldexp(1.0, -12)};
  const int counts[] = {1, 2, 15, 16, 17, 31, 32, 33, 63, 65, 97};
  for (const ResampleKernels& kernels : RunnableResampleKernels()) {
    std::mt19937 random(6);
    for (const double t : fractions) {
      for (int kind = 0; kind < 5; ++kind) {
        for (const int count : counts) {
          Bytes rows[4];
          for (auto& row : rows) row = TapRow(count, kind, random);
          Bytes a(count);
          kernels.combineRows(rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(), t,
                              a.data(), count);
          for (int x = 0; x < count; ++x) {
            ASSERT_EQ(a[x], CubicSample(rows[0][x], rows[1][x], rows[2][x], rows[3][x], t))
                << kernels.name << " t " << t << " count " << count << " at " << x;
          }
        }
        // A strip of 48 lanes whose columns all have the fraction t.
        const int stride = 48, columns = 12, outColumns = 9;
        const Bytes strip = TapRow(columns * stride + kStripSlack, kind, random);
        std::vector<std::int32_t> base(outColumns);
        for (int j = 0; j < outColumns; ++j) base[j] = j;
        const std::vector<double> ts(outColumns, t);
        const std::vector<CubicDigits> digits(outColumns, MakeCubicDigits(t));
        Bytes out(outColumns * stride + kStripSlack);
        kernels.resampleStrip(strip.data(), stride, base.data(), ts.data(), digits.data(),
                              outColumns, stride, out.data(), stride);
        for (int j = 0; j < outColumns; ++j) {
          for (int lane = 0; lane < stride; ++lane) {
            const std::uint8_t* p = strip.data() + base[j] * stride + lane;
            ASSERT_EQ(out[j * stride + lane],
                      CubicSample(p[0], p[stride], p[2 * stride], p[3 * stride], t))
                << kernels.name << " strip t " << t << " column " << j << " lane " << lane;
          }
        }
      }
    }
  }
}

TEST(ResampleKernelsTest, TransposeBytesOfEverySize) {
  for (int rows : {1, 15, 16, 17, 33, 64}) {
    for (int columns : {1, 16, 31, 48, 64, 130}) {
      const Bytes src = RandomBytes(static_cast<std::size_t>(rows) * columns, rows * 100 + columns);
      Bytes dst(src.size());
      TransposeBytes(src.data(), columns, dst.data(), rows, rows, columns);
      for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) ASSERT_EQ(dst[c * rows + r], src[r * columns + c]);
      }
    }
  }
}

// The row kernels on rows of interleaved pixels, over the ladder's steps (whose fractions fall a
// hair short of whole positions) and random sizes, on rows with no byte to spare after them.
// Narrow lanes take every step up to 4:3 (their 16 output bytes' taps then span at most 31
// bytes); 240 -> 160 is left to the strips.
TEST(ResampleKernelsTest, RowKernelsGiveThePlainFormulasBytes) {
  struct Size {
    int n, m, channels;
  };
  std::vector<Size> sizes = {{1024, 800, 3}, {800, 640, 3}, {640, 480, 3}, {480, 400, 3},
                             {400, 320, 3},  {320, 240, 3}, {240, 160, 3}, {768, 600, 1},
                             {43, 25, 3},    {128, 127, 1},  {200, 106, 1}};
  std::mt19937 random(5);
  for (int k = 0; k < 40; ++k) {
    const int n = 43 + static_cast<int>(random() % 700);
    sizes.push_back({n, n / 2 + 1 + static_cast<int>(random() % (n / 2)), k % 2 ? 3 : 1});
  }
  for (const Size size : sizes) {
    const float step = static_cast<float>(size.n / (size.m + static_cast<double>(0.0001f)));
    std::vector<std::int32_t> base(size.m);
    std::vector<double> t(size.m);
    std::vector<CubicDigits> digits(size.m);
    for (int j = 0; j < size.m; ++j) {
      const double x = j * static_cast<double>(step);
      base[j] = static_cast<std::int32_t>(x);
      t[j] = x - base[j];
      digits[j] = MakeCubicDigits(t[j]);
    }
    const bool fits = size.n * size.channels >= kRowWindowBytes &&
                      size.m * size.channels >= kRowBlockBytes && 4 * size.n <= 7 * size.m;
    for (const ResampleKernels& kernels : RunnableResampleKernels()) {
      if (kernels.resampleRows == nullptr) continue;
      std::vector<RowBlock> blocks(64);
      const int count =
          MakeRowBlocks(size.n, size.m, size.channels, base.data(), t.data(), digits.data(),
                        blocks.data(), static_cast<int>(blocks.size()), kernels.narrowLanes);
      if (fits && (!kernels.narrowLanes || 3 * size.n <= 4 * size.m)) {
        ASSERT_GT(count, 0) << kernels.name << " " << size.n << " -> " << size.m;
      }
      if (count == 0) continue;
      const int rows = 1 + static_cast<int>(random() % 20);
      const int inBytes = size.n * size.channels, outBytes = size.m * size.channels;
      const Bytes src = TapRow(rows * inBytes, static_cast<int>(random() % 5), random);
      Bytes dst(static_cast<std::size_t>(rows) * outBytes);
      kernels.resampleRows(src.data(), inBytes, rows, blocks.data(), count, dst.data(), outBytes);
      for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = src.data() + static_cast<std::ptrdiff_t>(r) * inBytes;
        for (int o = 0; o < outBytes; ++o) {
          const int j = o / size.channels, ch = o % size.channels;
          auto tap = [&](int k) {
            const int pixel = std::clamp(base[j] - 1 + k, 0, size.n - 1);
            return static_cast<int>(row[pixel * size.channels + ch]);
          };
          ASSERT_EQ(dst[static_cast<std::size_t>(r) * outBytes + o],
                    CubicSample(tap(0), tap(1), tap(2), tap(3), t[j]))
              << kernels.name << " " << size.n << " -> " << size.m << " x" << size.channels
              << " row " << r << " byte " << o;
        }
      }
    }
  }
}

TEST(ResampleKernelsTest, RowBlocksRefuseWhatTheirWindowCannotHold) {
  auto blocksFor = [](int n, int m, int channels, int capacity, bool narrowLanes = false) {
    const float step = static_cast<float>(n / (m + static_cast<double>(0.0001f)));
    std::vector<std::int32_t> base(m);
    std::vector<double> t(m);
    std::vector<CubicDigits> digits(m);
    for (int j = 0; j < m; ++j) {
      const double x = j * static_cast<double>(step);
      base[j] = static_cast<std::int32_t>(x);
      t[j] = x - base[j];
      digits[j] = MakeCubicDigits(t[j]);
    }
    std::vector<RowBlock> blocks(static_cast<std::size_t>(capacity));
    return MakeRowBlocks(n, m, channels, base.data(), t.data(), digits.data(), blocks.data(),
                         capacity, narrowLanes);
  };
  EXPECT_EQ(blocksFor(1024, 800, 3, 64), 38);
  EXPECT_EQ(blocksFor(1024, 800, 3, 64, true), 38);
  EXPECT_EQ(blocksFor(240, 160, 3, 64), 8);
  EXPECT_EQ(blocksFor(240, 160, 3, 64, true), 0);  // taps spread over more than a lane window
  EXPECT_EQ(blocksFor(200, 106, 1, 64, true), 2);  // lanes whose taps span 32 bytes, the most
  EXPECT_EQ(blocksFor(200, 105, 1, 64, true), 0);  // and one that spans 33
  EXPECT_EQ(blocksFor(1024, 800, 3, 37), 0);  // more blocks than room
  EXPECT_EQ(blocksFor(4000, 800, 3, 64), 0);  // taps spread over more than a window
  EXPECT_EQ(blocksFor(40, 30, 3, 64), 0);     // rows narrower than a window
  EXPECT_EQ(blocksFor(200, 20, 3, 64), 0);    // output rows narrower than a block
}

// ---- ScalePicture and its steps ----

TEST_F(ScalerTest, ScalePictureMatchesThePlainStepsOnRandomPictures) {
  std::mt19937 random(11);
  for (int round = 0; round < 25; ++round) {
    const int w1 = 2 + static_cast<int>(random() % 500);
    const int h1 = 1 + static_cast<int>(random() % 400);
    const int w2 = 1 + static_cast<int>(random() % w1);
    const int h2 = 1 + static_cast<int>(random() % h1);
    const Bytes src = RandomBytes(static_cast<std::size_t>(w1) * h1 * 3, round);
    Bytes dst(static_cast<std::size_t>(w2) * h2 * 3);
    ASSERT_TRUE(Steps(scaler).ScalePicture(src.data(), dst.data(), w1, h1, w2, h2, window));
    ASSERT_EQ(dst, ReferenceScale(src, w1, h1, w2, h2))
        << w1 << "x" << h1 << " -> " << w2 << "x" << h2;
  }
}

// The public steps in the order the program names them give ScalePicture's picture.
TEST_F(ScalerTest, TheNamedStepsInTurnGiveTheSamePicture) {
  const int w1 = 640, h1 = 480, w2 = 480, h2 = 360;
  const Bytes src = RandomBytes(static_cast<std::size_t>(w1) * h1 * 3, 5);
  Steps(scaler).SplitPlanes(src.data(), w1, h1);
  ASSERT_TRUE(Steps(scaler).ResampleRows(w1, w2, h1, window));
  Steps(scaler).TransposePlanes(h1, w2);
  ASSERT_TRUE(Steps(scaler).ResampleRows(h1, h2, w2, window));
  Bytes stepwise(static_cast<std::size_t>(w2) * h2 * 3);
  Steps(scaler).MergePlanes(stepwise.data(), w2, h2);
  Bytes whole(stepwise.size());
  ASSERT_TRUE(Steps(scaler).ScalePicture(src.data(), whole.data(), w1, h1, w2, h2, window));
  EXPECT_EQ(whole, stepwise);
  EXPECT_EQ(whole, ReferenceScale(src, w1, h1, w2, h2));
}

TEST_F(ScalerTest, SizesBeyondThePlanesAreRefused) {
  Bytes dst(16);
  EXPECT_FALSE(Steps(scaler).ScalePicture(source.pixels(), dst.data(), 1025, 768, 4, 3, window));
  EXPECT_FALSE(Steps(scaler).ScalePicture(source.pixels(), dst.data(), 0, 768, 4, 3, window));
  EXPECT_FALSE(Steps(scaler).ResampleRows(1024, 1025, 768, window));
  PictureScaler unallocated;
  EXPECT_FALSE(Steps(unallocated).ScalePicture(source.pixels(), dst.data(), 8, 6, 4, 3, window));
  EXPECT_TRUE(window.progressPositions.empty());
}

// ---- ReduceToWidth ----

struct LadderCase {
  int width, height, target;
  int steps;
  int resultWidth, resultHeight;
};

void PrintTo(const LadderCase& c, std::ostream* out) {
  *out << c.width << "x" << c.height << " to " << c.target;
}

class LadderTest : public ScalerTest, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(LadderTest, StepsProgressAndSizeFollowTheLadder) {
  const LadderCase& c = GetParam();
  const Bytes pixels =
      RandomBytes(static_cast<std::size_t>(c.width) * c.height * 3, c.width + c.target);
  Load(pixels, c.width, c.height);
  const PictureSize size = scaler.ReduceToWidth(source, output, c.target, window);
  EXPECT_EQ(size.width, c.resultWidth);
  EXPECT_EQ(size.height, c.resultHeight);
  EXPECT_EQ(window.progressMaximum, 6 * c.steps);
  std::vector<int> positions;
  for (int p = 1; p <= 6 * c.steps; ++p) positions.push_back(p);
  EXPECT_EQ(window.progressPositions, positions);
  EXPECT_EQ(source.width(), c.width);  // the header is not changed
  EXPECT_EQ(source.height(), c.height);
  const Reduced expected = ReferenceReduce(pixels, c.width, c.height, c.target);
  ASSERT_EQ(expected.width, c.resultWidth);
  ASSERT_EQ(expected.height, c.resultHeight);
  EXPECT_EQ(Output(size), expected.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LadderTest,
    ::testing::Values(LadderCase{640, 480, 480, 1, 480, 360},
                      LadderCase{640, 480, 160, 5, 160, 120},
                      LadderCase{1024, 768, 320, 5, 320, 240},
                      LadderCase{1024, 768, 800, 1, 800, 600},
                      LadderCase{801, 601, 160, 7, 160, 120},  // 801 x 3 / 4 = 600: not 4:3
                      // A portrait picture's height takes the frame's long side.
                      LadderCase{480, 640, 320, 3, 240, 320},
                      LadderCase{768, 1024, 800, 1, 600, 800},
                      LadderCase{640, 960, 160, 7, 107, 160},  // 2:3, 106.7 rounded once
                      LadderCase{576, 1024, 320, 5, 180, 320},
                      LadderCase{600, 600, 400, 2, 400, 400},  // square: by its width
                      LadderCase{1000, 750, 400, 4, 400, 300},
                      LadderCase{1024, 576, 320, 5, 320, 180},  // 16:9 stays 16:9
                      LadderCase{1000, 10, 240, 6, 240, 2}),    // fewer rows than a strip
    [](const ::testing::TestParamInfo<LadderCase>& param) {
      return std::to_string(param.param.width) + "x" + std::to_string(param.param.height) + "_to_" +
             std::to_string(param.param.target);
    });

TEST_F(ScalerTest, NoLadderWidthBelowThePictureCopiesItWithoutProgress) {
  const Bytes pixels = RandomBytes(640 * 480 * 3, 1);
  Load(pixels, 640, 480);
  const PictureSize size = scaler.ReduceToWidth(source, output, 640, window);
  EXPECT_EQ(size.width, 640);
  EXPECT_EQ(size.height, 480);
  EXPECT_EQ(Output(size), pixels);
  EXPECT_TRUE(window.progressPositions.empty());
  EXPECT_EQ(window.progressMaximum, 0);
}

TEST_F(ScalerTest, APictureBeyondThePlanesIsLeftAlone) {
  PictureScaler small;
  ASSERT_TRUE(small.Allocate(640 * 480));
  Load(RandomBytes(1024 * 768 * 3, 2), 1024, 768);
  const PictureSize size = small.ReduceToWidth(source, output, 320, window);
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  EXPECT_TRUE(window.progressPositions.empty());
}

// A uniform colour stays exactly that colour, and the bottom-left pixel stays exactly the
// source's, at every size.
TEST_F(ScalerTest, UniformColourAndBottomLeftPixelSurviveEveryStep) {
  for (int target : kLadderWidths) {
    Bytes pixels(1024 * 768 * 3);
    for (std::size_t k = 0; k < pixels.size(); k += 3) {
      pixels[k] = 12;
      pixels[k + 1] = 200;
      pixels[k + 2] = 97;
    }
    Load(pixels, 1024, 768);
    PictureSize size = scaler.ReduceToWidth(source, output, target, window);
    ASSERT_EQ(size.width, target);
    const Bytes uniform = Output(size);
    for (std::size_t k = 0; k < uniform.size(); k += 3) {
      ASSERT_EQ(uniform[k], 12);
      ASSERT_EQ(uniform[k + 1], 200);
      ASSERT_EQ(uniform[k + 2], 97);
    }
    pixels = RandomBytes(1024 * 768 * 3, target);
    Load(pixels, 1024, 768);
    size = scaler.ReduceToWidth(source, output, target, window);
    EXPECT_EQ(Bytes(output.pixels(), output.pixels() + 3),
              Bytes(pixels.begin(), pixels.begin() + 3));
  }
}

TEST_F(ScalerTest, APhotographMatchesThePlainReductionAtEverySize) {
  PictureBuffer photo;
  ASSERT_TRUE(photo.Allocate(kMaxPixel));
  const std::string path = std::string(KOB_TEST_DATA) + "/photos/photo-1024x768.jpg";
  ASSERT_EQ(ReadJpegFile(path, photo, false, window), JpegReadResult::Loaded);
  const Bytes pixels(photo.pixels(), photo.pixels() + 1024 * 768 * 3);
  // Each rung from the one above, so the reference runs every step once.
  Reduced expected{pixels, 1024, 768};
  for (int target : kLadderWidths) {
    Load(pixels, 1024, 768);
    const PictureSize size = scaler.ReduceToWidth(source, output, target, window);
    expected = ReferenceReduce(expected.pixels, expected.width, expected.height, target);
    ASSERT_EQ(size.width, expected.width);
    ASSERT_EQ(size.height, expected.height);
    EXPECT_EQ(Output(size), expected.pixels) << "to " << target;
  }
}

// Every kernel set this processor can run, through the scaler's own choice of row blocks or
// strips at each rung (narrow lanes leave 240 -> 160 to the strips), not only the best one.
TEST_F(ScalerTest, EveryKernelSetGivesThePlainReductionOfAPhotograph) {
  PictureBuffer photo;
  ASSERT_TRUE(photo.Allocate(kMaxPixel));
  const std::string path = std::string(KOB_TEST_DATA) + "/photos/photo-1024x768.jpg";
  ASSERT_EQ(ReadJpegFile(path, photo, false, window), JpegReadResult::Loaded);
  const Bytes pixels(photo.pixels(), photo.pixels() + 1024 * 768 * 3);
  const Reduced expected = ReferenceReduce(pixels, 1024, 768, 160);
  for (const ResampleKernels& kernels : RunnableResampleKernels()) {
    scaler.UseKernels(kernels);
    Load(pixels, 1024, 768);
    const PictureSize size = scaler.ReduceToWidth(source, output, 160, window);
    ASSERT_EQ(size.width, expected.width) << kernels.name;
    ASSERT_EQ(size.height, expected.height) << kernels.name;
    EXPECT_EQ(Output(size), expected.pixels) << kernels.name;
  }
}

// The rungs after the first are made together, a band of rows at a time: pictures of heights
// that are no multiple of the bands, portrait and wide ones, and heights of a few rows (where the
// taps at the top and bottom are clamped onto the same rows), with every kernel set, give the
// plain reduction rung by rung.
TEST_F(ScalerTest, TheRungsMadeTogetherGiveThePlainReduction) {
  struct Case {
    int width, height, target;
  };
  const Case cases[] = {{1024, 768, 160}, {1000, 601, 240}, {801, 980, 320},
                        {1024, 300, 400}, {900, 37, 160},   {850, 18, 640}};
  for (const ResampleKernels& kernels : RunnableResampleKernels()) {
    scaler.UseKernels(kernels);
    for (const Case& c : cases) {
      const Bytes pixels = RandomBytes(static_cast<std::size_t>(c.width) * c.height * 3,
                                       static_cast<std::uint32_t>(3 * c.width + c.height));
      Load(pixels, c.width, c.height);
      const PictureSize size = scaler.ReduceToWidth(source, output, c.target, window);
      const Reduced expected = ReferenceReduce(pixels, c.width, c.height, c.target);
      ASSERT_EQ(size.width, expected.width);
      ASSERT_EQ(size.height, expected.height);
      EXPECT_EQ(Output(size), expected.pixels)
          << kernels.name << " " << c.width << "x" << c.height << " to " << c.target;
    }
  }
}

// The reduction begun before the decode and given the rows as the decoder gives them (pieces of
// 16 from the top of the picture down, the last one smaller) gives ReduceToWidth's bytes, for
// every kernel set, for heights that are not a multiple of the pieces, and for pictures it
// refuses to begin, which ReduceToWidth still takes.
TEST_F(ScalerTest, AReductionFedPieceByPieceGivesReduceToWidthsBytes) {
  struct Case {
    int width, height, target;
    bool begins;
  };
  const Case cases[] = {{1024, 768, 320, true},  {1000, 601, 480, true},  {641, 100, 160, true},
                        {900, 37, 800, true},    {768, 1024, 320, true},  {600, 900, 160, true},
                        {1024, 768, 1024, false}, {150, 100, 100, false}, {300, 15, 160, false},
                        {600, 700, 800, false}};  // portraits by their height
  for (const ResampleKernels& kernels : RunnableResampleKernels()) {
    scaler.UseKernels(kernels);
    for (const Case& c : cases) {
      const Bytes pixels = RandomBytes(static_cast<std::size_t>(c.width) * c.height * 3,
                                       static_cast<std::uint32_t>(c.width + c.height));
      Load(pixels, c.width, c.height);
      const PictureSize plain = scaler.ReduceToWidth(source, output, c.target, window);
      const Bytes expected = Output(plain);

      // In place, then, where the scaler offers it, through its own buffer with the picture's
      // pixels spoilt: nothing may read them.
      for (const bool elsewhere : {false, true}) {
        Load(pixels, c.width, c.height);
        ASSERT_EQ(scaler.BeginReduceToWidth(source, output, c.width, c.height, c.target),
                  c.begins)
            << kernels.name << " " << c.width << "x" << c.height;
        if (!c.begins) break;
        if (elsewhere && scaler.RowsAnywhere(16) == nullptr) break;
        if (elsewhere) std::memset(source.pixels(), 0xA5, pixels.size());
        for (int top = 0; top < c.height; top += 16) {
          const int count = std::min(16, c.height - top);
          const int first = c.height - top - count;
          const std::size_t offset = static_cast<std::size_t>(first) * c.width * 3;
          std::uint8_t* rows = source.pixels() + offset;
          if (elsewhere) {
            rows = scaler.RowsAnywhere(count);
            ASSERT_NE(rows, nullptr);
            std::memcpy(rows, pixels.data() + offset,
                        static_cast<std::size_t>(count) * c.width * 3);
          }
          scaler.ReduceRows(rows, first, count);
        }
        const PictureSize streamed = scaler.FinishReduceToWidth(source, output, c.target, window);
        ASSERT_EQ(streamed.width, plain.width);
        ASSERT_EQ(streamed.height, plain.height);
        EXPECT_EQ(Output(streamed), expected)
            << kernels.name << " " << c.width << "x" << c.height << (elsewhere ? " elsewhere" : "");
        // Nothing is begun any more: a second finish gives nothing.
        EXPECT_EQ(scaler.FinishReduceToWidth(source, output, c.target, window).width, 0);
      }
      // Pieces that leave the top rows out cannot be finished.
      Load(pixels, c.width, c.height);
      if (!scaler.BeginReduceToWidth(source, output, c.width, c.height, c.target)) continue;
      for (int first = c.height - 32; first >= 0; first -= 16) {
        std::uint8_t* rows = scaler.RowsAnywhere(16);
        if (rows == nullptr) rows = source.pixels() + static_cast<std::size_t>(first) * c.width * 3;
        scaler.ReduceRows(rows, first, 16);
      }
      EXPECT_EQ(scaler.FinishReduceToWidth(source, output, c.target, window).width, 0)
          << kernels.name << " " << c.width << "x" << c.height;
    }
  }
}

}  // namespace
}  // namespace kob
