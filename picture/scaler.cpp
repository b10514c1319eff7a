#include "picture/scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "picture/resample_kernels.h"

namespace kob {

namespace {

constexpr int kChannels = 3;

std::size_t Area(std::int64_t width, std::int64_t height) {
  return static_cast<std::size_t>(width * height);
}

// n / (m + 0.0001) in double with the single-precision constant, rounded to single precision:
// 8 -> 6 gives 1.3333111, 640 -> 480 gives 1.3333330.
double PassStep(int n, int m) {
  return static_cast<float>(n / (static_cast<double>(m) + static_cast<double>(0.0001f)));
}

int ClampIndex(int index, int n) { return index < 0 ? 0 : (index > n - 1 ? n - 1 : index); }

// One row of n bytes resampled to m bytes by the plain formula, for sizes the strips do not take.
void ResampleRowPlain(const std::uint8_t* row, int n, std::uint8_t* out, int m, double step) {
  for (int j = 0; j < m; ++j) {
    const double x = j * step;
    const int i = static_cast<int>(x);
    const double t = x - i;
    out[j] = CubicSample(row[ClampIndex(i - 1, n)], row[ClampIndex(i, n)],
                         row[ClampIndex(i + 1, n)], row[ClampIndex(i + 2, n)], t);
  }
}

}  // namespace

int ReadTargetWidth(std::string_view sizeLine) {
  // The line goes through a 32-byte buffer in which every "x" becomes a blank, then "%d".
  char buffer[32] = {};
  const std::size_t length = std::min<std::size_t>(sizeLine.size(), sizeof buffer - 1);
  std::memcpy(buffer, sizeLine.data(), length);
  for (char& c : buffer) {
    if (c == 'x') c = ' ';
  }
  const char* p = buffer;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (*p < '0' || *p > '9') return 0;
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = std::min<std::int64_t>(value * 10 + (*p - '0'), std::int64_t{1} << 31);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::int32_t ReducedHeight(std::int32_t width, std::int32_t height, std::int32_t newWidth) {
  if (width <= 0 || height <= 0 || newWidth <= 0) return 0;
  std::int64_t reduced;
  if (height == width * 3 / 4) {
    reduced = newWidth * 3 / 4;  // a 4:3 picture follows the ladder's heights
  } else {
    reduced = static_cast<std::int64_t>(height) * newWidth / width;
  }
  return static_cast<std::int32_t>(std::max<std::int64_t>(reduced, 1));
}

struct PictureScaler::Impl {
  std::int32_t maxPixel = 0;
  std::unique_ptr<std::uint8_t[]> planes;  // planeIn 0..2, then planeOut 0..2
  std::uint8_t* in[kChannels] = {};
  std::uint8_t* out[kChannels] = {};

  // A strip of kStripRows rows: its input columns (with one copy of the first column before
  // them and two of the last after them, so that no tap needs clamping), its output columns,
  // and per output column the first tap and the fraction t.
  int stripColumns = 0;
  std::unique_ptr<std::uint8_t[]> stripIn;
  std::unique_ptr<std::uint8_t[]> stripOut;
  std::unique_ptr<std::int32_t[]> tapBase;
  std::unique_ptr<double[]> tapFraction;

  int progressCounter = 0;
  const ResampleKernels* kernels = &BestResampleKernels();

  bool Fits(std::int64_t width, std::int64_t height) const {
    return planes && width > 0 && height > 0 && width * height <= maxPixel;
  }
  void Advance(ProgressBar& progress) { progress.SetProgressPosition(++progressCounter); }
  bool StripsTake(int n, int m, int rows, double step) const;
  void ResampleStrip(const std::uint8_t* src, std::uint8_t* dst, int n, int m, int firstRow);
  void ResampleColumns(int h1, int h2, int width, ProgressBar& progress);
  void MergeRows(std::uint8_t* dst, int width, int height) const;
};

bool PictureScaler::Impl::StripsTake(int n, int m, int rows, double step) const {
  // The last output column's first tap must lie inside the row for the padding to suffice.
  return rows >= kStripRows && n + 3 <= stripColumns && m <= stripColumns &&
         static_cast<int>((m - 1) * step) <= n - 1;
}

void PictureScaler::Impl::ResampleStrip(const std::uint8_t* src, std::uint8_t* dst, int n, int m,
                                        int firstRow) {
  std::uint8_t* columns = stripIn.get();
  TransposeBytes(src + Area(firstRow, n), static_cast<std::size_t>(n), columns + kStripRows,
                 kStripRows, kStripRows, n);
  std::memcpy(columns, columns + kStripRows, kStripRows);
  std::memcpy(columns + Area(n + 1, kStripRows), columns + Area(n, kStripRows), kStripRows);
  std::memcpy(columns + Area(n + 2, kStripRows), columns + Area(n, kStripRows), kStripRows);
  kernels->resampleStrip(columns, tapBase.get(), tapFraction.get(), m, stripOut.get());
  TransposeBytes(stripOut.get(), kStripRows, dst + Area(firstRow, m), static_cast<std::size_t>(m),
                 m, kStripRows);
}

// The second pass without the transposition: the intermediate rows stay as they are and each
// output row is made from four whole input rows, which keeps every access contiguous. It gives
// the bytes of ResampleRows on the transposed planes. planeOut (h1 x width) -> planeIn.
void PictureScaler::Impl::ResampleColumns(int h1, int h2, int width, ProgressBar& progress) {
  const double step = PassStep(h1, h2);
  for (int ch = 0; ch < kChannels; ++ch) {
    Advance(progress);
    const std::uint8_t* src = out[ch];
    for (int y = 0; y < h2; ++y) {
      const double x = y * step;
      const int i = static_cast<int>(x);
      const double t = x - i;
      auto row = [&](int index) { return src + Area(ClampIndex(index, h1), width); };
      kernels->combineRows(row(i - 1), row(i), row(i + 1), row(i + 2), t, in[ch] + Area(y, width),
                           width);
    }
  }
}

void PictureScaler::Impl::MergeRows(std::uint8_t* dst, int width, int height) const {
  const std::size_t count = Area(width, height);
  const std::uint8_t* blue = in[0];
  const std::uint8_t* green = in[1];
  const std::uint8_t* red = in[2];
  for (std::size_t k = 0; k < count; ++k) {
    dst[3 * k] = blue[k];
    dst[3 * k + 1] = green[k];
    dst[3 * k + 2] = red[k];
  }
}

PictureScaler::PictureScaler() : impl_(std::make_unique<Impl>()) {}
PictureScaler::~PictureScaler() = default;

bool PictureScaler::Allocate(std::int32_t maxPixel) {
  *impl_ = Impl{};
  if (maxPixel <= 0) return false;
  Impl fresh;
  const std::size_t area = static_cast<std::size_t>(maxPixel);
  // A picture of kStripRows rows or more is at most maxPixel / kStripRows wide.
  fresh.stripColumns = maxPixel / kStripRows + 3;
  const std::size_t stripBytes = static_cast<std::size_t>(fresh.stripColumns) * kStripRows;
  fresh.planes.reset(new (std::nothrow) std::uint8_t[area * 2 * kChannels]);
  fresh.stripIn.reset(new (std::nothrow) std::uint8_t[stripBytes]);
  fresh.stripOut.reset(new (std::nothrow) std::uint8_t[stripBytes]);
  fresh.tapBase.reset(new (std::nothrow) std::int32_t[fresh.stripColumns]);
  fresh.tapFraction.reset(new (std::nothrow) double[fresh.stripColumns]);
  if (!fresh.planes || !fresh.stripIn || !fresh.stripOut || !fresh.tapBase ||
      !fresh.tapFraction) {
    return false;
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    fresh.in[ch] = fresh.planes.get() + area * ch;
    fresh.out[ch] = fresh.planes.get() + area * (kChannels + ch);
  }
  fresh.maxPixel = maxPixel;
  *impl_ = std::move(fresh);
  return true;
}

PictureSize PictureScaler::ReduceToWidth(PictureBuffer& source, PictureBuffer& output,
                                         int targetWidth, ProgressBar& progress) {
  const std::int32_t width = source.width();
  const std::int32_t height = source.height();
  if (!impl_->Fits(width, height) || source.pixels() == nullptr || output.pixels() == nullptr ||
      static_cast<std::int64_t>(width) * height > source.capacity()) {
    return {};
  }
  // The rungs: every ladder width w with targetWidth <= w < width, largest first.
  int steps = 0;
  for (int w : kLadderWidths) steps += (w >= targetWidth && w < width) ? 1 : 0;
  if (steps == 0) {
    if (static_cast<std::int64_t>(width) * height > output.capacity()) return {};
    std::memcpy(output.pixels(), source.pixels(), Area(width, height) * 3);
    return {width, height};
  }
  const std::int32_t firstWidth = *std::find_if(std::begin(kLadderWidths), std::end(kLadderWidths),
                                                [&](int w) { return w < width; });
  if (static_cast<std::int64_t>(firstWidth) * ReducedHeight(width, height, firstWidth) >
      output.capacity()) {
    return {};
  }
  progress.SetProgressRange(6 * steps);
  impl_->progressCounter = 0;
  PictureSize current{width, height};
  for (int w : kLadderWidths) {
    if (w >= current.width) continue;
    const PictureSize next{w, ReducedHeight(current.width, current.height, w)};
    ScalePicture(source.pixels(), output.pixels(), current.width, current.height, next.width,
                 next.height, progress);
    if (--steps == 0) return next;
    // The intermediate picture becomes the next step's source; the header stays as it was.
    std::memcpy(source.pixels(), output.pixels(), Area(next.width, next.height) * 3);
    current = next;
  }
  return current;
}

bool PictureScaler::ScalePicture(const std::uint8_t* src, std::uint8_t* dst, int w1, int h1,
                                 int w2, int h2, ProgressBar& progress) {
  Impl& s = *impl_;
  if (!s.Fits(w1, h1) || !s.Fits(w2, h1) || !s.Fits(w2, h2)) return false;
  SplitPlanes(src, w1, h1);
  ResampleRows(w1, w2, h1, progress);
  s.ResampleColumns(h1, h2, w2, progress);
  s.MergeRows(dst, w2, h2);
  return true;
}

void PictureScaler::SplitPlanes(const std::uint8_t* src, int width, int height) {
  Impl& s = *impl_;
  if (!s.Fits(width, height)) return;
  const std::size_t count = Area(width, height);
  std::uint8_t* blue = s.in[0];
  std::uint8_t* green = s.in[1];
  std::uint8_t* red = s.in[2];
  for (std::size_t k = 0; k < count; ++k) {
    blue[k] = src[3 * k];
    green[k] = src[3 * k + 1];
    red[k] = src[3 * k + 2];
  }
}

bool PictureScaler::ResampleRows(int n, int m, int rows, ProgressBar& progress) {
  Impl& s = *impl_;
  if (!s.Fits(n, rows) || !s.Fits(m, rows)) return false;
  const double step = PassStep(n, m);
  const bool strips = s.StripsTake(n, m, rows, step);
  if (strips) {
    for (int j = 0; j < m; ++j) {
      const double x = j * step;
      const int i = static_cast<int>(x);
      s.tapBase[j] = i;  // taps i - 1 .. i + 2 are padded columns i .. i + 3
      s.tapFraction[j] = x - i;
    }
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    s.Advance(progress);
    if (strips) {
      for (int first = 0; first < rows; first += kStripRows) {
        // The last strip ends at the last row, overlapping the one before if need be.
        s.ResampleStrip(s.in[ch], s.out[ch], n, m, std::min(first, rows - kStripRows));
      }
    } else {
      for (int r = 0; r < rows; ++r) {
        ResampleRowPlain(s.in[ch] + Area(r, n), n, s.out[ch] + Area(r, m), m, step);
      }
    }
  }
  return true;
}

void PictureScaler::TransposePlanes(int rows, int columns) {
  Impl& s = *impl_;
  if (!s.Fits(rows, columns)) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    TransposeBytes(s.out[ch], static_cast<std::size_t>(columns), s.in[ch],
                   static_cast<std::size_t>(rows), rows, columns);
  }
}

void PictureScaler::MergePlanes(std::uint8_t* dst, int width, int height) const {
  const Impl& s = *impl_;
  if (!s.Fits(width, height)) return;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int ch = 0; ch < kChannels; ++ch) {
        dst[Area(y, width) * 3 + Area(x, 3) + ch] = s.out[ch][Area(x, height) + y];
      }
    }
  }
}

std::uint8_t* PictureScaler::planeIn(int channel) { return impl_->in[channel]; }
std::uint8_t* PictureScaler::planeOut(int channel) { return impl_->out[channel]; }

}  // namespace kob
