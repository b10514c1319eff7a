// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/preview_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "picture/colour.h"
#include "picture/jpeg_reader.h"
#include "picture/orientation.h"
#include "tests/support/recording_window_system.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kW = PreviewRenderer::kWidth;
constexpr int kH = PreviewRenderer::kHeight;

struct Bgr {
  int blue, green, red;
  bool operator==(const Bgr&) const = default;
};

// Rows are packed with no padding, so the index is (y * width + x) * 3. Here y counts rows in
// memory order, which makes y = 0 the bottom row of the picture, unlike coordinates counted from
// the top.
Bgr At(const std::uint8_t* pixels, int width, int x, int y) {
  const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * width + x) * 3;
  return {p[0], p[1], p[2]};
}

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as Bgr for failures to show channel values.
void PrintTo(const Bgr& c, std::ostream* os) {
  *os << "(B " << c.blue << ", G " << c.green << ", R " << c.red << ")";
}

// The preview as the program computes it: sampling, gamma, then the cache emptied to the
// marker and filled by the first sample of each cell.
Bytes ReferencePreview(const PictureBuffer& source, const GammaTables* gamma, const double* s) {
  static std::vector<std::uint32_t> cache(64 * 64 * 64);
  if (s != nullptr) std::fill(cache.begin(), cache.end(), 0xFFFFFFFFu);
  const int width = source.width(), height = source.height();
  const PreviewSize fitted = FittedPreviewSize(width, height);
  const int w = fitted.width, h = fitted.height;  // 320 x 240 for a 4:3 picture
  Bytes image(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int sy = (height * y) / h, sx = (width * x) / w;
      const std::uint8_t* p = source.pixels() + (static_cast<std::size_t>(sy) * width + sx) * 3;
      std::uint8_t b = p[0], g = p[1], r = p[2];
      if (gamma != nullptr) {
        b = gamma->blue[b];
        g = gamma->green[g];
        r = gamma->red[r];
      }
      if (s != nullptr) {
        std::uint32_t& entry = cache[(r / 4) * 4096 + (g / 4) * 64 + (b / 4)];
        if (entry != 0xFFFFFFFFu) {
          r = static_cast<std::uint8_t>(entry);
          g = static_cast<std::uint8_t>(entry >> 8);
          b = static_cast<std::uint8_t>(entry >> 16);
        } else {
          AdjustSaturation(r, g, b, *s);
          entry = r | (g << 8) | (b << 16);
        }
      }
      std::uint8_t* q = image.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      q[0] = b;
      q[1] = g;
      q[2] = r;
    }
  }
  return image;
}

class PreviewRendererTest : public ::testing::Test {
 protected:
  void Make(int width, int height, std::uint32_t seed) {
    ASSERT_TRUE(source.Allocate(width * height));
    InitPictureHeader(source.header, width, height, 24);
    std::mt19937 random(seed);
    for (int k = 0; k < width * height * 3; ++k)
      source.pixels()[k] = static_cast<std::uint8_t>(random());
  }
  Bgr Preview(int x, int y) const { return At(renderer.pixels(), kW, x, y); }
  Bgr Source(int x, int y) const { return At(source.pixels(), source.width(), x, y); }
  Bytes Image() const {
    const auto bytes = static_cast<std::size_t>(renderer.header().biWidth) *
                       static_cast<std::size_t>(renderer.header().biHeight) * 3;
    return {renderer.pixels(), renderer.pixels() + bytes};
  }

  PictureBuffer source;
  PreviewRenderer renderer;
};

TEST_F(PreviewRendererTest, HeaderOfThePreviewImage) {
  const BitmapInfoHeader& h = renderer.header();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 320);
  EXPECT_EQ(h.biHeight, 240);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, 230400u);
}

// The whole picture at its own shape within 320 x 240, its long side filling the frame.
TEST(FittedPreviewSize, KeepsTheShapeWithinTheFrame) {
  const struct {
    std::int64_t width, height;
    PreviewSize fitted;
  } cases[] = {
      {640, 480, {320, 240}},    {160, 120, {320, 240}},   {4000, 3000, {320, 240}},
      {1, 1, {240, 240}},        {600, 400, {320, 213}},   {6000, 4000, {320, 213}},
      {3024, 4032, {180, 240}},  {4000, 6000, {160, 240}}, {480, 640, {180, 240}},
      {1920, 1080, {320, 180}},  {7, 3, {320, 137}},       {1024, 767, {320, 240}},  // near 4:3
      {1000, 751, {320, 240}},   {1000, 752, {319, 240}},  // 319.6 rounds up, 319.1 down
      {100000, 1, {320, 1}},     {1, 100000, {1, 240}},    // never less than a pixel
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FittedPreviewSize(c.width, c.height), c.fitted) << c.width << "x" << c.height;
  }
}

// Without corrections every preview pixel is exactly its nearest source pixel, in an image of the
// picture's own shape.
TEST_F(PreviewRendererTest, SamplingOfLargeSmallAndPortraitPictures) {
  const struct {
    int width, height;
  } sizes[] = {{640, 480}, {160, 120}, {480, 640}, {1024, 768}, {1, 1}, {7, 3}, {600, 400}};
  for (const auto& size : sizes) {
    Make(size.width, size.height, size.width);
    ASSERT_TRUE(renderer.Render(source, nullptr, nullptr));
    const PreviewSize fitted = FittedPreviewSize(size.width, size.height);
    ASSERT_EQ(renderer.header().biWidth, fitted.width);
    ASSERT_EQ(renderer.header().biHeight, fitted.height);
    EXPECT_EQ(renderer.header().biSizeImage,
              static_cast<std::uint32_t>(fitted.width * fitted.height * 3));
    for (int y = 0; y < fitted.height; ++y) {
      for (int x = 0; x < fitted.width; ++x) {
        ASSERT_EQ(At(renderer.pixels(), fitted.width, x, y),
                  Source(size.width * x / fitted.width, size.height * y / fitted.height))
            << size.width << "x" << size.height << " at " << x << "," << y;
      }
    }
  }
  // The program's examples, spelled out.
  Make(640, 480, 1);
  renderer.Render(source, nullptr, nullptr);
  EXPECT_EQ(Preview(100, 50), Source(200, 100));
  Make(160, 120, 2);
  renderer.Render(source, nullptr, nullptr);
  EXPECT_EQ(Preview(21, 33), Source(10, 16));
  EXPECT_EQ(Preview(20, 32), Source(10, 16));
  // A portrait is no longer squeezed into the frame: 180 x 240, each axis at 640 / 240.
  Make(480, 640, 3);
  renderer.Render(source, nullptr, nullptr);
  EXPECT_EQ(At(renderer.pixels(), 180, 179, 239), Source(477, 637));
  // Back to 4:3 after another shape: the whole frame again.
  Make(640, 480, 1);
  renderer.Render(source, nullptr, nullptr);
  EXPECT_EQ(renderer.header().biWidth, kW);
  EXPECT_EQ(renderer.header().biHeight, kH);
}

TEST_F(PreviewRendererTest, GammaTakesEachChannelsTable) {
  Make(640, 480, 4);
  // Three different exponents, so that a table applied to the wrong channel shows.
  const GammaTables tables = BuildGammaTables(1.8, 1.0, 0.7);
  ASSERT_TRUE(renderer.Render(source, &tables, nullptr));
  for (int y = 0; y < kH; y += 7) {
    for (int x = 0; x < kW; x += 5) {
      const Bgr s = Source(2 * x, 2 * y);
      ASSERT_EQ(Preview(x, y),
                (Bgr{tables.blue[s.blue], tables.green[s.green], tables.red[s.red]}));
    }
  }
}

// Two colours of one cell: whichever the walk from the bottom-left meets first decides both.
TEST_F(PreviewRendererTest, ColoursOfOneCellShareTheFirstOnesResult) {
  const double factor = 2.0;
  for (bool greyFirst : {true, false}) {
    // At the preview's own size, source pixel k is preview pixel k, so the three positions written
    // below appear at (0, 0), (1, 0) and (9, 5). The noise between them cannot decide their cell,
    // because pixel 0 is met first.
    Make(kW, kH, 5);
    std::uint8_t* p = source.pixels();
    const Bgr grey{100, 100, 100}, tinted{102, 101, 103};
    const Bgr first = greyFirst ? grey : tinted, second = greyFirst ? tinted : grey;
    for (const auto& [k, c] :
         {std::pair{0, first}, std::pair{1, second}, std::pair{kW * 5 + 9, second}}) {
      p[3 * k] = static_cast<std::uint8_t>(c.blue);
      p[3 * k + 1] = static_cast<std::uint8_t>(c.green);
      p[3 * k + 2] = static_cast<std::uint8_t>(c.red);
    }
    // The same renderer serves both rounds, so a result kept from the grey-first round would fail
    // the tinted-first one.
    ASSERT_TRUE(renderer.Render(source, nullptr, &factor));
    std::uint8_t r = static_cast<std::uint8_t>(first.red),
                 g = static_cast<std::uint8_t>(first.green),
                 b = static_cast<std::uint8_t>(first.blue);
    AdjustSaturation(r, g, b, factor);  // red first, as the preview passes it
    const Bgr expected{b, g, r};
    EXPECT_EQ(Preview(0, 0), expected);
    EXPECT_EQ(Preview(1, 0), expected);
    EXPECT_EQ(Preview(9, 5), expected);
  }
}

// A real photograph with both corrections, over enough calls that the cache's generations wrap
// round: every image is the one of the program's cache, emptied at each call.
TEST_F(PreviewRendererTest, PhotographWithBothCorrectionsOverManyCalls) {
  test::RecordingWindowSystem window;
  ASSERT_TRUE(source.Allocate(1024 * 768));
  const std::string path = std::string(KOB_TEST_DATA) + "/photos/photo-1024x768.jpg";
  ASSERT_EQ(ReadJpegFile(path, source, true, window), JpegReadResult::Loaded);
  const GammaTables tables = BuildGammaTables(1.4, 1.0, 0.85);
  const double factors[] = {2.0, 0.5, 5.0};
  for (int call = 0; call < 300; ++call) {
    // Three factors against alternating gamma give six combinations in turn, so consecutive calls
    // never share a factor and a stale cache entry would hold a result for the wrong one.
    const double& factor = factors[call % 3];
    const bool withGamma = call % 2 == 0;
    ASSERT_TRUE(renderer.Render(source, withGamma ? &tables : nullptr, &factor));
    // The calls that are not compared still matter: they advance the renderer's state towards the
    // final fifty, which are compared one by one.
    if (call % 50 == 0 || call >= 250) {
      ASSERT_EQ(Image(), ReferencePreview(source, withGamma ? &tables : nullptr, &factor))
          << "call " << call;
    }
  }
}

// The corrections of a picture of another shape: the cache's walk over its own image.
TEST_F(PreviewRendererTest, APictureOfAnotherShapeWithBothCorrections) {
  const GammaTables tables = BuildGammaTables(1.4, 1.0, 0.85);
  const double factor = 1.5;
  for (const auto& [width, height] : {std::pair{600, 400}, std::pair{300, 400}}) {
    Make(width, height, static_cast<std::uint32_t>(width));
    ASSERT_TRUE(renderer.Render(source, &tables, &factor));
    EXPECT_EQ(Image(), ReferencePreview(source, &tables, &factor)) << width << "x" << height;
  }
}

TEST_F(PreviewRendererTest, AnEmptyPictureLeavesTheImage) {
  Make(640, 480, 6);
  ASSERT_TRUE(renderer.Render(source, nullptr, nullptr));
  const Bytes before = Image();
  const double factor = 2.0;
  PictureBuffer empty;
  EXPECT_FALSE(renderer.Render(empty, nullptr, &factor));
  // The pixels are still allocated here; only the header's zero width makes the picture empty.
  InitPictureHeader(source.header, 0, 480, 24);
  EXPECT_FALSE(renderer.Render(source, nullptr, &factor));
  EXPECT_EQ(Image(), before);
}

}  // namespace
}  // namespace kob

namespace kob {
namespace {

// A picture with an EXIF orientation previews as the upright picture the conversion writes:
// sampling it as stored with the orientation equals sampling it once turned.
TEST_F(PreviewRendererTest, AnOrientedPictureIsSampledAsTurnedUpright) {
  // With saturation on, the first sample in a cell decides its colour, so equality also requires
  // the stored picture to be visited in the upright picture's order.
  const double saturation = 1.5;
  const GammaTables gamma = BuildGammaTables(1.2, 1.0, 0.9);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Neither side is a multiple of the preview's, so scaling and mirroring cannot be exchanged.
    // For a left-to-right mirror, x = 1 scales to 2 and reads column 642 - 2 = 640, while
    // mirroring x to 318 first would read column 638.
    Make(643, 397, static_cast<std::uint32_t>(orientation));
    ASSERT_TRUE(renderer.Render(source, &gamma, &saturation, orientation));
    // Must be taken before the second Render overwrites the image. The oriented Render also has to
    // precede TurnUpright, which replaces the source's pixels and, for 5 to 8, swaps its sides.
    const Bytes sampledAsStored = Image();
    PictureBuffer work;
    ASSERT_TRUE(work.Allocate(source.width() * source.height()));
    ASSERT_TRUE(TurnUpright(source, orientation, work));
    ASSERT_TRUE(renderer.Render(source, &gamma, &saturation));
    EXPECT_EQ(sampledAsStored, Image()) << "orientation " << orientation;
  }
}

}  // namespace
}  // namespace kob
