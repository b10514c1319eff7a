// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/preview_renderer.h"

#include <algorithm>
#include <cstddef>

#include "picture/orientation.h"
#include "picture/saturation_run.h"

namespace kob {

namespace {

// That is 76800 samples, the most a fitted preview can hold, so buffers of this size serve every
// shape.
constexpr std::size_t kSamples = PreviewRenderer::kWidth * PreviewRenderer::kHeight;
constexpr std::size_t kCacheEntries = 64 * 64 * 64;
constexpr std::uint32_t kColourBits = 0x00FFFFFF;

// Each channel drops its two low bits and becomes a digit of base 64. Red 200, green 100, blue 50
// gives 50 x 4096 + 25 x 64 + 12 = 206412, and white gives 262143, the cache's last entry.
std::uint32_t CellOf(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (red / 4) * 4096 + (green / 4) * 64 + (blue / 4);
}

void TakeSample(const std::uint8_t* p, const GammaTables* gamma, std::uint8_t* dst) {
  if (gamma != nullptr) {
    dst[0] = gamma->blue[p[0]];
    dst[1] = gamma->green[p[1]];
    dst[2] = gamma->red[p[2]];
  } else {
    dst[0] = p[0];
    dst[1] = p[1];
    dst[2] = p[2];
  }
}

}  // namespace

PreviewSize FittedPreviewSize(std::int64_t width, std::int64_t height) {
  constexpr std::int64_t kFrameWidth = PreviewRenderer::kWidth;
  constexpr std::int64_t kFrameHeight = PreviewRenderer::kHeight;
  // This also keeps the divisions below from dividing by zero.
  if (width <= 0 || height <= 0) return {PreviewRenderer::kWidth, PreviewRenderer::kHeight};
  // Rounded to the nearest: (2 a b + c) / 2 c is a b / c rounded half up.
  if (width * kFrameHeight >= height * kFrameWidth) {
    // A 6000 x 4000 picture gives (2560000 + 6000) / 12000 = 213. The branch condition keeps the
    // result within 240, and the max keeps a very flat picture such as 10000 x 10, which gives 0
    // here, at one row.
    const std::int64_t fitted = (2 * kFrameWidth * height + width) / (2 * width);
    return {PreviewRenderer::kWidth, static_cast<int>(std::max<std::int64_t>(1, fitted))};
  }
  const std::int64_t fitted = (2 * kFrameHeight * width + height) / (2 * height);
  return {static_cast<int>(std::max<std::int64_t>(1, fitted)), PreviewRenderer::kHeight};
}

// The image starts black and the cache starts with tag 0, which no call to Saturate uses. The
// other three arrays stay uninitialised because Saturate writes their entries before reading them.
PreviewRenderer::PreviewRenderer()
    : pixels_(new std::uint8_t[kSamples * 3]()),
      cache_(new std::uint32_t[kCacheEntries]()),
      sampleCells_(new std::uint32_t[kSamples]),
      firstCells_(new std::uint32_t[kSamples]),
      firstColours_(new std::uint8_t[kSamples * 3]) {
  InitPictureHeader(header_, kWidth, kHeight, 24);
}

PreviewRenderer::~PreviewRenderer() = default;

bool PreviewRenderer::Render(const PictureBuffer& source, const GammaTables* gamma,
                             const double* saturation, int orientation) {
  if (source.width() <= 0 || source.height() <= 0 || source.pixels() == nullptr) return false;
  // A value outside 2 to 8 is treated as upright, so a damaged orientation does not stop the
  // preview.
  const bool turned = orientation >= 2 && orientation <= 8;
  const bool swapped = turned && SwapsAxes(orientation);
  const PreviewSize size = FittedPreviewSize(swapped ? source.height() : source.width(),
                                             swapped ? source.width() : source.height());
  // The header must be set to this size because the samplers pack rows of exactly size.width x 3
  // bytes; with another width the rows would be read askew.
  InitPictureHeader(header_, size.width, size.height, 24);
  if (turned) {
    SampleTurned(source, gamma, orientation, size.width, size.height);
  } else {
    Sample(source, gamma, size.width, size.height);
  }
  if (saturation != nullptr) {
    // Saturation works on bytes that gamma has already changed, and only on those of this image:
    // 320 x 213 means 68160 samples, with older bytes possibly left behind them.
    Saturate(*saturation, static_cast<std::size_t>(size.width) * size.height);
  }
  return true;
}

void PreviewRenderer::Sample(const PictureBuffer& source, const GammaTables* gamma,
                             int outWidth, int outHeight) {
  const std::int64_t width = source.width();
  const std::int64_t height = source.height();
  const std::uint8_t* src = source.pixels();
  std::uint8_t* dst = pixels_.get();
  // The column of every preview x is the same on every row.
  std::int64_t columns[kWidth];
  // These are byte offsets: a source 640 wide shown at 320 takes column 10 for x = 5, so offset
  // 30. As x is below outWidth, the column never reaches width.
  for (int x = 0; x < outWidth; ++x) columns[x] = (width * x) / outWidth * 3;
  for (int y = 0; y < outHeight; ++y) {
    // The division must come before the multiplication by width, so that it yields a whole source
    // row.
    const std::uint8_t* row = src + (height * y) / outHeight * width * 3;
    for (int x = 0; x < outWidth; ++x, dst += 3) {
      const std::uint8_t* p = row + columns[x];
      TakeSample(p, gamma, dst);
    }
  }
}

// Sample's rule applied to the upright picture: its pixel (u, v), counted from its top-left, is
// the stored pixel the orientation names.
void PreviewRenderer::SampleTurned(const PictureBuffer& source, const GammaTables* gamma,
                                   int orientation, int outWidth, int outHeight) {
  const std::int64_t width = source.width();
  const std::int64_t height = source.height();
  const bool swapped = SwapsAxes(orientation);
  const std::int64_t uprightWidth = swapped ? height : width;
  const std::int64_t uprightHeight = swapped ? width : height;
  const std::uint8_t* src = source.pixels();
  std::uint8_t* dst = pixels_.get();
  for (int y = 0; y < outHeight; ++y) {
    // y counts from the bottom and v from the top. Flipping after the division picks the same row
    // that Sample would pick in a picture already turned.
    const std::int64_t v = uprightHeight - 1 - (uprightHeight * y) / outHeight;
    for (int x = 0; x < outWidth; ++x, dst += 3) {
      const std::int64_t u = (uprightWidth * x) / outWidth;
      std::int64_t storedX = swapped ? v : u;
      std::int64_t storedY = swapped ? u : v;
      // The mirroring uses the stored size, after any swap of axes. With orientation 6 and a
      // stored 4000 x 3000 picture, the upright top-left (0, 0) becomes storedX 0, storedY 2999,
      // the stored bottom-left.
      if (orientation == 2 || orientation == 3 || orientation == 7 || orientation == 8) {
        storedX = width - 1 - storedX;
      }
      if (orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7) {
        storedY = height - 1 - storedY;
      }
      // storedY counts from the top while the rows lie bottom-up, hence the second flip.
      const std::uint8_t* p = src + ((height - 1 - storedY) * width + storedX) * 3;
      TakeSample(p, gamma, dst);
    }
  }
}

// The cache's rule computed in three sweeps: claim each cell for the first sample that meets
// it, adjust the first samples' colours all at once, then give every sample its cell's result.
void PreviewRenderer::Saturate(double s, std::size_t samples) {
  // The tag has only eight bits, so after 255 calls the entries are really cleared and counting
  // restarts at 1. Without this, old entries would pass for current ones.
  if (++generation_ > 0xFF) {
    for (std::size_t k = 0; k < kCacheEntries; ++k) cache_[k] = 0;
    generation_ = 1;
  }
  const std::uint32_t tag = generation_ << 24;
  std::uint8_t* image = pixels_.get();
  std::uint8_t* colours = firstColours_.get();
  std::uint32_t firsts = 0;
  for (std::size_t k = 0; k < samples; ++k) {
    const std::uint8_t* p = image + 3 * k;
    const std::uint32_t cell = CellOf(p[2], p[1], p[0]);
    sampleCells_[k] = cell;
    if ((cache_[cell] & ~kColourBits) != tag) {
      // The tag alone claims the cell, so later samples of it are not listed again. Its colour
      // bits stay 0 until the second sweep, and nothing reads them before that.
      cache_[cell] = tag;
      firstCells_[firsts] = cell;
      // The order turns from the image's blue, green, red to red, green, blue, as the adjustment
      // takes it.
      colours[3 * firsts] = p[2];
      colours[3 * firsts + 1] = p[1];
      colours[3 * firsts + 2] = p[0];
      ++firsts;
    }
  }
  AdjustSaturationRun(colours, firsts, s);
  for (std::uint32_t k = 0; k < firsts; ++k) {
    const std::uint8_t* c = colours + 3 * k;
    cache_[firstCells_[k]] = tag | c[0] | (std::uint32_t{c[1]} << 8) | (std::uint32_t{c[2]} << 16);
  }
  for (std::size_t k = 0; k < samples; ++k) {
    // Each cell met now has its result, and the first samples are rewritten too. Colours (200,
    // 100, 50) and (203, 103, 48) share cell 206412, so both get the result of whichever came
    // first.
    const std::uint32_t entry = cache_[sampleCells_[k]];
    std::uint8_t* p = image + 3 * k;
    p[2] = static_cast<std::uint8_t>(entry);
    p[1] = static_cast<std::uint8_t>(entry >> 8);
    p[0] = static_cast<std::uint8_t>(entry >> 16);
  }
}

}  // namespace kob
