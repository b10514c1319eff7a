// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/scaler.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

#include "picture/antialias_reduction.h"
#include "picture/resample_kernels.h"

namespace kob {

namespace {

constexpr int kChannels = 3;
// The widest output row the row pass takes straight from interleaved rows, the ladder's widest
// rung (38 blocks, about 60 KB); wider ones go through the strips.
constexpr int kRowBlockPixels = 800;
// The rungs after the first are made together, a band of rows at a time: each rung's row pass
// fills a ring of kRingRows intermediate rows, and its columns pass makes every output row whose
// four taps are there into a band of kBandRows rows, which the next rung then takes. An output
// row's lowest tap lies at most 3 rows below the rows its rung has made, so a ring holds them
// and a band beside.
constexpr int kRingRows = 16;
constexpr int kBandRows = 8;
static_assert(kRingRows >= kBandRows + 4);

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

std::int32_t ProportionalSide(std::int32_t other, std::int32_t along, std::int32_t newAlong) {
  if (other <= 0 || along <= 0 || newAlong <= 0) return 0;
  std::int64_t side;
  if (other == along * 3 / 4) {
    side = newAlong * 3 / 4;  // a 4:3 picture follows the ladder's heights
  } else {
    // other x newAlong / along + 1/2, in integers
    side = (2 * static_cast<std::int64_t>(other) * newAlong + along) / (2 * std::int64_t{along});
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(side, 1, INT32_MAX));
}

PictureSize FittedSize(PictureSize shape, std::int32_t newLongSide) {
  if (IsPortrait(shape)) {
    return {ProportionalSide(shape.width, shape.height, newLongSide), newLongSide};
  }
  return {newLongSide, ProportionalSide(shape.height, shape.width, newLongSide)};
}

struct PictureScaler::Impl {
  std::int32_t maxPixel = 0;
  std::unique_ptr<std::uint8_t[]> planes;  // planeIn 0..2, then planeOut 0..2
  std::uint8_t* in[kChannels] = {};
  std::uint8_t* out[kChannels] = {};

  // A strip of kStripRows rows stored column by column (see resample_kernels.h), with one copy
  // of the first pixel column before the row and two of the last after it, so that no tap needs
  // clamping; its output columns; and per output column the first tap and the fraction t.
  // A strip of a whole picture holds its three channels interleaved, as the picture does.
  int tapCapacity = 0;         // output columns, and input pixel columns with their padding
  std::size_t stripBytes = 0;  // of each strip buffer
  std::unique_ptr<std::uint8_t[]> stripIn;
  std::unique_ptr<std::uint8_t[]> stripOut;

  // The taps of a row pass from n to m pixels: per output column the first tap, the fraction t
  // and its digits, and the blocks of the pass on interleaved rows where the kernels take them.
  // Each rung of the ladder keeps its own from one picture to the next, since a card's pictures
  // share their sizes; any other width uses anyWidth.
  struct RowTaps {
    int n = 0;  // 0: not made
    int m = 0;
    int capacity = 0;  // output columns
    std::unique_ptr<std::int32_t[]> base;
    std::unique_ptr<double[]> fraction;
    std::unique_ptr<CubicDigits[]> digits;
    const ResampleKernels* blocksFor = nullptr;  // the kernels the blocks were made for
    int blockCount = 0;
    int blockCapacity = 0;  // up to kRowBlockPixels output pixels
    std::unique_ptr<RowBlock[]> blocks;

    bool Allocate(int columns) {
      capacity = columns;
      blockCapacity =
          (std::min(columns, kRowBlockPixels) * kChannels + kRowBlockBytes - 1) / kRowBlockBytes;
      base.reset(new (std::nothrow) std::int32_t[columns]);
      fraction.reset(new (std::nothrow) double[columns]);
      digits.reset(new (std::nothrow) CubicDigits[columns]);
      blocks.reset(new (std::nothrow) RowBlock[blockCapacity]);
      return base && fraction && digits && blocks;
    }
  };
  RowTaps anyWidth;
  RowTaps rungs[std::size(kLadderWidths)];

  // The reduction begun by BeginReduceToWidth, whose first row pass takes the rows as they come,
  // kWideStripRows at a time, the strips' best height: rows pending .. pendingEnd - 1 wait.
  // Rows given from RowsAnywhere go the whole first step at once: their row pass fills two
  // chunks of kStripRows intermediate rows in turn (each found through middleRows), and the
  // columns pass makes every output row whose taps are there, into stepOutput, top row first.
  struct StreamedStep {
    bool begun = false;
    int width = 0, height = 0, targetWidth = 0, firstWidth = 0, firstHeight = 0;
    const RowTaps* taps = nullptr;
    const std::uint8_t* pixels = nullptr;
    int pending = 0, pendingEnd = 0;
    bool whole = false;      // the pieces come from RowsAnywhere
    bool broken = false;     // a piece broke the order: the reduction cannot be finished
    int lowestDone = 0;      // the lowest row whose intermediate row is made
    int chunk = 0;           // the chunk of the next piece
    int nextOutputRow = -1;  // the next output row to make, downwards
    std::uint8_t* stepOutput = nullptr;
  } streamed;
  std::unique_ptr<const std::uint8_t*[]> middleRows;  // tapCapacity rows
  void PassColumnsDownTo(int lowestDone);
  void PassPendingRows() {
    if (streamed.pendingEnd > streamed.pending) {
      RowPassInterleaved(*streamed.taps, streamed.pixels, streamed.height, streamed.pending,
                         streamed.pendingEnd - streamed.pending);
    }
    streamed.pending = streamed.pendingEnd = 0;
  }

  // The rungs made together: the ladder's rungs after the first, each with its ring and band in
  // bandMemory (sized for the ladder's widths).
  struct FusedRung {
    const RowTaps* taps = nullptr;
    int h1 = 0, h2 = 0;
    double step = 0;
    int made = 0;   // input rows whose row pass is in the ring: 0 .. made - 1
    int next = 0;   // the next output row
    int banded = 0;  // output rows waiting in the band
    std::uint8_t* ring = nullptr;
    std::uint8_t* band = nullptr;
  };
  FusedRung fused[std::size(kLadderWidths)];
  int fusedCount = 0;
  std::unique_ptr<std::uint8_t[]> bandMemory;
  std::uint8_t* fusedOutput = nullptr;
  bool FuseRungs(PictureSize current, PictureSize shape, int targetWidth);
  void TakeRows(int rung, const std::uint8_t* rows, std::size_t rowBytes, int first, int count);
  void RunFused(const std::uint8_t* src, int width, std::uint8_t* dst);

  // The antialiasing reduction's filters of the two axes.
  AntialiasTaps antialiasRows;
  AntialiasTaps antialiasColumns;

  int progressCounter = 0;
  const ResampleKernels* kernels = &BestResampleKernels();

  bool Fits(std::int64_t width, std::int64_t height) const {
    return planes && width > 0 && height > 0 && width * height <= maxPixel;
  }
  void Advance(ProgressBar& progress) { progress.SetProgressPosition(++progressCounter); }
  bool StripsTake(int n, int m, int rows, double step) const;
  int StripRowsFor(int rows) const { return rows >= kWideStripRows ? kWideStripRows : kStripRows; }
  const RowTaps& TapsFor(int n, int m, bool interleaved);
  void ResampleStrip(const RowTaps& taps, const std::uint8_t* src, std::uint8_t* dst, int firstRow,
                     int stripRows, int channels);
  void RowPassInterleaved(const RowTaps& taps, const std::uint8_t* src, int h1, int first,
                          int count);
  void ScaleInterleaved(const std::uint8_t* src, std::uint8_t* dst, int w1, int h1, int w2, int h2,
                        ProgressBar& progress);
  void ColumnPassInterleaved(std::uint8_t* dst, int w2, int h1, int h2, ProgressBar& progress);
};

bool PictureScaler::Impl::StripsTake(int n, int m, int rows, double step) const {
  // The last output column's first tap must lie inside the row for the padding to suffice.
  const std::size_t bytes = static_cast<std::size_t>(StripRowsFor(rows)) * kChannels;
  return rows >= kStripRows && n + 3 <= tapCapacity && m <= tapCapacity &&
         (static_cast<std::size_t>(n) + 3) * bytes <= stripBytes &&
         static_cast<std::size_t>(m) * bytes <= stripBytes &&
         static_cast<int>((m - 1) * step) <= n - 1;
}

const PictureScaler::Impl::RowTaps& PictureScaler::Impl::TapsFor(int n, int m, bool interleaved) {
  RowTaps* taps = &anyWidth;
  for (std::size_t r = 0; r < std::size(kLadderWidths); ++r) {
    if (kLadderWidths[r] == m && rungs[r].capacity >= m) taps = &rungs[r];
  }
  if (taps->n != n || taps->m != m) {
    const double step = PassStep(n, m);
    for (int j = 0; j < m; ++j) {
      const double x = j * step;
      const int i = static_cast<int>(x);
      taps->base[j] = i;  // taps i - 1 .. i + 2 are the padded columns i .. i + 3
      taps->fraction[j] = x - i;
      taps->digits[j] = MakeCubicDigits(x - i);
    }
    taps->n = n;
    taps->m = m;
    taps->blocksFor = nullptr;
  }
  if (interleaved && taps->blocksFor != kernels) {
    taps->blockCount = kernels->resampleRows == nullptr
                           ? 0
                           : MakeRowBlocks(n, m, kChannels, taps->base.get(), taps->fraction.get(),
                                           taps->digits.get(), taps->blocks.get(),
                                           taps->blockCapacity, kernels->narrowLanes);
    taps->blocksFor = kernels;
  }
  return *taps;
}

// Rows firstRow .. firstRow + stripRows - 1 of src (taps.n pixels of `channels` bytes each)
// resampled to taps.m pixels into the same rows of dst.
void PictureScaler::Impl::ResampleStrip(const RowTaps& taps, const std::uint8_t* src,
                                        std::uint8_t* dst, int firstRow, int stripRows,
                                        int channels) {
  const int n = taps.n;
  const int m = taps.m;
  const std::size_t pixel = static_cast<std::size_t>(channels) * stripRows;  // one pixel column
  std::uint8_t* columns = stripIn.get();
  TransposeBytes(src + Area(firstRow, n) * channels, Area(n, channels), columns + pixel,
                 static_cast<std::size_t>(stripRows), stripRows, n * channels);
  std::memcpy(columns, columns + pixel, pixel);
  std::memcpy(columns + (n + 1) * pixel, columns + n * pixel, pixel);
  std::memcpy(columns + (n + 2) * pixel, columns + n * pixel, pixel);
  // A pixel column of up to 64 bytes is one set of lanes; wider ones go channel by channel.
  const int stride = static_cast<int>(pixel);
  const int lanes = stride <= 64 ? stride : stripRows;
  for (int lane = 0; lane < stride; lane += lanes) {
    kernels->resampleStrip(columns + lane, stride, taps.base.get(), taps.fraction.get(),
                           taps.digits.get(), m, lanes, stripOut.get() + lane, stride);
  }
  TransposeBytes(stripOut.get(), static_cast<std::size_t>(stripRows),
                 dst + Area(firstRow, m) * channels, Area(m, channels), m * channels, stripRows);
}

// The row pass of rows first .. first + count - 1 of src (h1 rows of taps.n interleaved pixels)
// into the same rows of the intermediate picture, taps.m pixels wide, in the output planes.
// Without blocks the strips of sixteen rows that hold them are made, the last one ending at the
// picture's last row: rows outside the piece that a strip takes are read and their output
// written again, with the same bytes, so those rows must hold their final bytes too.
void PictureScaler::Impl::RowPassInterleaved(const RowTaps& taps, const std::uint8_t* src, int h1,
                                             int first, int count) {
  std::uint8_t* middle = out[0];
  if (taps.blockCount > 0) {
    kernels->resampleRows(src + Area(first, taps.n) * kChannels, Area(taps.n, kChannels), count,
                          taps.blocks.get(), taps.blockCount,
                          middle + Area(first, taps.m) * kChannels, Area(taps.m, kChannels));
    return;
  }
  const int stripRows = count >= kWideStripRows ? kWideStripRows : kStripRows;
  for (int row = first; row < first + count; row += stripRows) {
    ResampleStrip(taps, src, middle, std::min(row, h1 - stripRows), stripRows, kChannels);
  }
}

// ScalePicture without planes: the rows pass works on the interleaved rows themselves where the
// kernels can pick taps out of them (RowBlock), on transposed strips of them otherwise, and
// the columns pass makes each output row from four whole intermediate rows, bytes of every
// channel alike, which keeps every access contiguous and needs no transposition. The bytes are
// those of the split, resample, transpose, resample and merge steps. dst may be src.
void PictureScaler::Impl::ScaleInterleaved(const std::uint8_t* src, std::uint8_t* dst, int w1,
                                           int h1, int w2, int h2, ProgressBar& progress) {
  const RowTaps& taps = TapsFor(w1, w2, true);
  // A third of the rows for each move of the bar, as it would move per channel.
  const int stripRows = StripRowsFor(h1);
  for (int third = 0; third < kChannels; ++third) {
    Advance(progress);
    int first = h1 * third / kChannels;
    int end = h1 * (third + 1) / kChannels;
    if (taps.blockCount == 0) {
      // Whole strips: the thirds' bounds moved to multiples of the strip.
      first = (first + stripRows - 1) / stripRows * stripRows;
      end = third + 1 == kChannels ? h1
                                   : std::min(h1, (end + stripRows - 1) / stripRows * stripRows);
    }
    if (end > first) RowPassInterleaved(taps, src, h1, first, end - first);
  }
  ColumnPassInterleaved(dst, w2, h1, h2, progress);
}

// The columns pass of ScaleInterleaved, from the intermediate picture (h1 rows of w2 pixels).
void PictureScaler::Impl::ColumnPassInterleaved(std::uint8_t* dst, int w2, int h1, int h2,
                                                ProgressBar& progress) {
  const std::uint8_t* middle = out[0];
  const double step = PassStep(h1, h2);
  const int rowBytes = w2 * kChannels;
  int reported = 0;
  for (int y = 0; y < h2; ++y) {
    while (reported < kChannels && y * kChannels >= reported * h2) {
      Advance(progress);
      ++reported;
    }
    const double x = y * step;
    const int i = static_cast<int>(x);
    const double t = x - i;
    auto row = [&](int index) { return middle + Area(ClampIndex(index, h1), rowBytes); };
    kernels->combineRows(row(i - 1), row(i), row(i + 1), row(i + 2), t, dst + Area(y, rowBytes),
                         rowBytes);
  }
  for (; reported < kChannels; ++reported) Advance(progress);
}

// Sets up the rungs from current (the picture after the first step, of the given shape) down to
// targetWidth to be made together; false when a rung's row pass cannot take rows from anywhere
// (no blocks for it), two rungs would share their taps, or a rung's rows would not fit, and the
// rungs are then made one by one.
bool PictureScaler::Impl::FuseRungs(PictureSize current, PictureSize shape, int targetWidth) {
  fusedCount = 0;
  std::uint8_t* memory = bandMemory.get();
  const bool portrait = IsPortrait(shape);
  for (const int w : kLadderWidths) {
    // Room for rows of w pixels: no rung is wider than its long side.
    const std::size_t rungBytes = Area(w, kChannels) * (kRingRows + kBandRows);
    if (w >= (portrait ? current.height : current.width) || w < targetWidth) {
      memory += rungBytes;
      continue;
    }
    const PictureSize next = FittedSize(shape, w);
    if (next.width > w || !StripsTake(current.width, next.width, current.height,
                                      PassStep(current.width, next.width)) ||
        !Fits(next.width, current.height)) {
      return false;
    }
    FusedRung& rung = fused[fusedCount++];
    rung.taps = &TapsFor(current.width, next.width, true);
    if (rung.taps->blockCount == 0) return false;
    for (int r = 0; r + 1 < fusedCount; ++r) {
      if (fused[r].taps == rung.taps) return false;
    }
    rung.h1 = current.height;
    rung.h2 = next.height;
    rung.step = PassStep(current.height, next.height);
    rung.made = rung.next = rung.banded = 0;
    rung.ring = memory;
    rung.band = memory + Area(w, kChannels) * kRingRows;
    memory += rungBytes;
    current = next;
  }
  return fusedCount > 0;
}

// Rows first .. first + count - 1 (at most kBandRows, each rowBytes long) into rung's row pass,
// then every output row they complete: into the output for the last rung, else into the band,
// which goes on to the next rung when it is full or the rung's last row is made.
void PictureScaler::Impl::TakeRows(int rung, const std::uint8_t* rows, std::size_t rowBytes,
                                   int first, int count) {
  FusedRung& g = fused[rung];
  const RowTaps& taps = *g.taps;
  const std::size_t middleBytes = Area(taps.m, kChannels);
  for (int done = 0; done < count;) {
    const int slot = (first + done) % kRingRows;
    const int run = std::min(count - done, kRingRows - slot);
    kernels->resampleRows(rows + rowBytes * static_cast<std::size_t>(done),
                          static_cast<std::ptrdiff_t>(rowBytes), run, taps.blocks.get(),
                          taps.blockCount, g.ring + middleBytes * static_cast<std::size_t>(slot),
                          static_cast<std::ptrdiff_t>(middleBytes));
    done += run;
  }
  g.made = first + count;
  const bool last = rung + 1 == fusedCount;
  auto ringRow = [&](int index) {
    return g.ring + middleBytes * static_cast<std::size_t>(ClampIndex(index, g.h1) % kRingRows);
  };
  for (; g.next < g.h2; ++g.next) {
    const double x = g.next * g.step;
    const int i = static_cast<int>(x);
    if (ClampIndex(i + 2, g.h1) >= g.made) break;  // its highest tap is not made yet
    std::uint8_t* made = last ? fusedOutput + middleBytes * static_cast<std::size_t>(g.next)
                              : g.band + middleBytes * static_cast<std::size_t>(g.banded);
    kernels->combineRows(ringRow(i - 1), ringRow(i), ringRow(i + 1), ringRow(i + 2), x - i, made,
                         static_cast<int>(middleBytes));
    if (!last && ++g.banded == kBandRows) {
      TakeRows(rung + 1, g.band, middleBytes, g.next + 1 - kBandRows, kBandRows);
      g.banded = 0;
    }
  }
  if (!last && g.next == g.h2 && g.banded > 0) {
    TakeRows(rung + 1, g.band, middleBytes, g.h2 - g.banded, g.banded);
    g.banded = 0;
  }
}

// The rungs set up by FuseRungs, from src (their first input, width pixels a row) into dst.
void PictureScaler::Impl::RunFused(const std::uint8_t* src, int width, std::uint8_t* dst) {
  fusedOutput = dst;
  const std::size_t rowBytes = Area(width, kChannels);
  const int h1 = fused[0].h1;
  for (int first = 0; first < h1; first += kBandRows) {
    TakeRows(0, src + rowBytes * static_cast<std::size_t>(first), rowBytes, first,
             std::min(kBandRows, h1 - first));
  }
}

PictureScaler::PictureScaler() : impl_(std::make_unique<Impl>()) {}
PictureScaler::~PictureScaler() = default;

bool PictureScaler::Allocate(std::int32_t maxPixel) {
  const ResampleKernels* kernels = impl_->kernels;
  *impl_ = Impl{};
  impl_->kernels = kernels;
  if (maxPixel <= 0) return false;
  Impl fresh;
  fresh.kernels = kernels;
  const std::size_t area = static_cast<std::size_t>(maxPixel);
  // A picture of kStripRows rows or more is at most maxPixel / kStripRows wide, one of
  // kWideStripRows rows at most maxPixel / kWideStripRows.
  fresh.tapCapacity = maxPixel / kStripRows + 3;
  fresh.stripBytes =
      std::max(static_cast<std::size_t>(fresh.tapCapacity) * kStripRows,
               static_cast<std::size_t>(maxPixel / kWideStripRows + 3) * kWideStripRows) *
      kChannels;
  fresh.planes.reset(new (std::nothrow) std::uint8_t[area * 2 * kChannels]);
  fresh.stripIn.reset(new (std::nothrow) std::uint8_t[fresh.stripBytes + kStripSlack]);
  fresh.stripOut.reset(new (std::nothrow) std::uint8_t[fresh.stripBytes + kStripSlack]);
  bool taps = fresh.anyWidth.Allocate(fresh.tapCapacity);
  for (std::size_t r = 0; r < std::size(kLadderWidths); ++r) {
    taps = taps && fresh.rungs[r].Allocate(std::min(fresh.tapCapacity, kLadderWidths[r]));
  }
  fresh.middleRows.reset(new (std::nothrow) const std::uint8_t*[fresh.tapCapacity]);
  std::size_t bandBytes = 0;
  for (int w : kLadderWidths) bandBytes += Area(w, kChannels) * (kRingRows + kBandRows);
  fresh.bandMemory.reset(new (std::nothrow) std::uint8_t[bandBytes]);
  if (!fresh.planes || !fresh.stripIn || !fresh.stripOut || !taps || !fresh.middleRows ||
      !fresh.bandMemory) {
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
                                         int targetWidth, ProgressBar& progress,
                                         PictureSize shape) {
  impl_->streamed = {};
  return Ladder(source, output, targetWidth, shape, FirstStep::None, progress);
}

namespace {

// The first rung below a picture's long side; null when there is none.
const int* FirstRung(std::int32_t longSide) {
  const int* rung = std::find_if(std::begin(kLadderWidths), std::end(kLadderWidths),
                                 [&](int w) { return w < longSide; });
  return rung == std::end(kLadderWidths) ? nullptr : rung;
}

}  // namespace

bool PictureScaler::BeginReduceToWidth(PictureBuffer& source, PictureBuffer& output,
                                       std::int32_t width, std::int32_t height, int targetWidth) {
  Impl& s = *impl_;
  s.streamed = {};
  const PictureSize shape{width, height};
  const int* rung = FirstRung(LongSide(shape));
  if (!s.Fits(width, height) || rung == nullptr || *rung < targetWidth) return false;
  const PictureSize first = FittedSize(shape, *rung);
  if (!s.Fits(first.width, height) ||
      !s.StripsTake(width, first.width, height, PassStep(width, first.width)) ||
      source.pixels() == nullptr || output.pixels() == nullptr ||
      static_cast<std::int64_t>(width) * height > source.capacity()) {
    return false;
  }
  // The first step is also the last when no rung below it reaches the target.
  const bool last = rung + 1 == std::end(kLadderWidths) || rung[1] < targetWidth;
  PictureBuffer& into = last ? output : source;
  if (static_cast<std::int64_t>(first.width) * first.height > into.capacity()) return false;
  const std::int32_t firstHeight = first.height;
  Impl::StreamedStep& step = s.streamed;
  step.begun = true;
  step.width = width;
  step.height = height;
  step.targetWidth = targetWidth;
  step.firstWidth = first.width;
  step.firstHeight = firstHeight;
  step.taps = &s.TapsFor(width, first.width, true);
  step.lowestDone = height;
  step.nextOutputRow = firstHeight - 1;
  step.stepOutput = into.pixels();
  return true;
}

std::uint8_t* PictureScaler::RowsAnywhere(std::int32_t count) {
  const Impl::StreamedStep& step = impl_->streamed;
  // The strips of the row pass need their neighbours in place; the blocks take any rows. The
  // strip buffer is free while the blocks work.
  if (!step.begun || step.taps->blockCount == 0 || count <= 0 || count > kStripRows) return nullptr;
  return impl_->stripIn.get();
}

void PictureScaler::Impl::PassColumnsDownTo(int lowestDone) {
  StreamedStep& step = streamed;
  const int h1 = step.height;
  const double columnStep = PassStep(h1, step.firstHeight);
  const std::size_t rowBytes = Area(step.firstWidth, kChannels);
  for (; step.nextOutputRow >= 0; --step.nextOutputRow) {
    const double x = step.nextOutputRow * columnStep;
    const int i = static_cast<int>(x);
    if (ClampIndex(i - 1, h1) < lowestDone) return;  // its lowest tap is not made yet
    auto row = [&](int index) { return middleRows[ClampIndex(index, h1)]; };
    kernels->combineRows(row(i - 1), row(i), row(i + 1), row(i + 2), x - i,
                         step.stepOutput + rowBytes * static_cast<std::size_t>(step.nextOutputRow),
                         static_cast<int>(rowBytes));
  }
}

void PictureScaler::ReduceRows(const std::uint8_t* rows, std::int32_t first, std::int32_t count) {
  Impl& s = *impl_;
  Impl::StreamedStep& step = s.streamed;
  if (!step.begun || rows == nullptr || first < 0 || count <= 0 || first + count > step.height) {
    return;
  }
  const Impl::RowTaps& taps = *step.taps;
  const std::size_t rowBytes = Area(taps.n, kChannels);
  const std::size_t middleBytes = Area(taps.m, kChannels);
  const bool whole = rows == s.stripIn.get();
  if (step.lowestDone == step.height) step.whole = whole;
  // Each piece just below the one before; from anywhere, two chunks suffice only for pieces of
  // kStripRows rows, the last one apart: the rows that the columns pass still needs are then in
  // the chunk just made.
  if (whole != step.whole || first + count != step.lowestDone ||
      (whole && (count > kStripRows || (first > 0 && count < kStripRows)))) {
    step.broken = true;
    return;
  }
  if (whole) {
    // While the decoder has just left these rows in the cache, and while their intermediate rows
    // are in it, the columns pass that they complete.
    std::uint8_t* chunk =
        s.out[0] + middleBytes * kStripRows * static_cast<std::size_t>(step.chunk);
    step.chunk ^= 1;
    s.kernels->resampleRows(rows, static_cast<std::ptrdiff_t>(rowBytes), count, taps.blocks.get(),
                            taps.blockCount, chunk, static_cast<std::ptrdiff_t>(middleBytes));
    for (int r = 0; r < count; ++r) s.middleRows[first + r] = chunk + middleBytes * r;
    step.lowestDone = first;
    s.PassColumnsDownTo(first);
    return;
  }
  step.lowestDone = first;
  if (taps.blockCount > 0) {
    // The blocks take any number of rows: these, while the decoder has just left them in the cache.
    s.kernels->resampleRows(rows, static_cast<std::ptrdiff_t>(rowBytes), count, taps.blocks.get(),
                            taps.blockCount, s.out[0] + Area(first, taps.m) * kChannels,
                            static_cast<std::ptrdiff_t>(middleBytes));
    return;
  }
  // The strips' rows are in the picture, whose first row lies first rows below these.
  const std::uint8_t* pixels = rows - rowBytes * static_cast<std::size_t>(first);
  if (pixels != step.pixels || first + count != step.pending) s.PassPendingRows();
  if (step.pendingEnd == 0) step.pendingEnd = first + count;
  step.pixels = pixels;
  step.pending = first;
  if (step.pendingEnd - step.pending >= kWideStripRows) s.PassPendingRows();
}

PictureSize PictureScaler::FinishReduceToWidth(PictureBuffer& source, PictureBuffer& output,
                                               int targetWidth, ProgressBar& progress) {
  impl_->PassPendingRows();
  const Impl::StreamedStep step = impl_->streamed;
  impl_->streamed = {};
  if (!step.begun || step.broken || step.lowestDone != 0 || step.width != source.width() ||
      step.height != source.height() || step.targetWidth != targetWidth) {
    return {};
  }
  return Ladder(source, output, targetWidth, {},
                step.whole ? FirstStep::Made : FirstStep::RowsMade, progress);
}

// The rungs of ReduceToWidth, less what BeginReduceToWidth's pieces made of the first: its row
// pass (its rows in the output planes) or the whole step (its picture where the step puts it).
PictureSize PictureScaler::Ladder(PictureBuffer& source, PictureBuffer& output, int targetWidth,
                                  PictureSize shape, FirstStep first, ProgressBar& progress) {
  Impl& s = *impl_;
  const std::int32_t width = source.width();
  const std::int32_t height = source.height();
  if (!s.Fits(width, height) || source.pixels() == nullptr || output.pixels() == nullptr ||
      static_cast<std::int64_t>(width) * height > source.capacity()) {
    return {};
  }
  if (shape.width <= 0 || shape.height <= 0) shape = {width, height};
  // The side the rungs bound: the height of a portrait picture, else the width.
  const auto longSide = [portrait = IsPortrait(shape)](PictureSize size) {
    return portrait ? size.height : size.width;
  };
  // The rungs: every ladder width w with targetWidth <= w < the long side, largest first.
  int steps = 0;
  for (int w : kLadderWidths) steps += (w >= targetWidth && w < longSide({width, height})) ? 1 : 0;
  if (steps == 0) {
    if (static_cast<std::int64_t>(width) * height > output.capacity()) return {};
    std::memcpy(output.pixels(), source.pixels(), Area(width, height) * 3);
    return {width, height};
  }
  const PictureSize firstSize = FittedSize(shape, *FirstRung(longSide({width, height})));
  if (static_cast<std::int64_t>(firstSize.width) * firstSize.height > output.capacity()) {
    return {};
  }
  progress.SetProgressRange(6 * steps);
  s.progressCounter = 0;
  PictureSize current{width, height};
  bool firstStep = true;
  for (int w : kLadderWidths) {
    if (w >= longSide(current)) continue;
    const PictureSize next = FittedSize(shape, w);
    // An intermediate picture goes straight back into the source pixels, where the next step
    // reads it (the header stays as it was); the last one into the output.
    const bool last = --steps == 0;
    std::uint8_t* dst = last ? output.pixels() : source.pixels();
    // After the first step the rungs that are left go together, band by band.
    if (!firstStep && s.FuseRungs(current, shape, targetWidth)) {
      s.RunFused(source.pixels(), current.width, output.pixels());
      for (int k = 0; k < 2 * kChannels * s.fusedCount; ++k) s.Advance(progress);
      const Impl::FusedRung& lastRung = s.fused[s.fusedCount - 1];
      return {lastRung.taps->m, lastRung.h2};
    }
    if (first == FirstStep::Made && firstStep) {
      for (int k = 0; k < 2 * kChannels; ++k) s.Advance(progress);
    } else if (first == FirstStep::RowsMade && firstStep) {
      for (int ch = 0; ch < kChannels; ++ch) s.Advance(progress);
      s.ColumnPassInterleaved(dst, next.width, current.height, next.height, progress);
    } else {
      ScalePicture(source.pixels(), dst, current.width, current.height, next.width, next.height,
                   progress);
    }
    firstStep = false;
    if (last) return next;
    current = next;
  }
  return current;
}

void PictureScaler::UseKernels(const ResampleKernels& kernels) { impl_->kernels = &kernels; }

bool PictureScaler::ReduceAntialiased(PictureBuffer& picture, PictureSize newSize,
                                      const PartialEdges& edges) {
  Impl& s = *impl_;
  const std::int32_t width = picture.width();
  const std::int32_t height = picture.height();
  if (!s.Fits(width, height) || picture.pixels() == nullptr ||
      static_cast<std::int64_t>(width) * height > picture.capacity() || newSize.width < 1 ||
      newSize.height < 1 || newSize.width > width || newSize.height > height) {
    return false;
  }
  try {
    MakeAntialiasTaps(width, newSize.width, s.antialiasRows, edges.x);
    MakeAntialiasTaps(height, newSize.height, s.antialiasColumns, edges.y);
  } catch (const std::bad_alloc&) {
    return false;  // the tables' memory (under 1 MB for a side of 65000 pixels) cannot be had
  }
  // Columns first, so that the rows pass, the dearer per tap, works on the fewer rows: a little
  // faster than rows first, as measured. The intermediate picture, width x newHeight, lies in the
  // planes, the rows pass's strips after it.
  const std::size_t middleBytes = Area(width, newSize.height) * kChannels;
  const std::size_t planeBytes = Area(s.maxPixel, 2 * kChannels);
  std::uint8_t* middle = s.planes.get();
  ReduceColumnsAntialiased(picture.pixels(), width * kChannels, height, s.antialiasColumns, middle);
  ReduceRowsAntialiased(middle, width, newSize.height, s.antialiasRows, picture.pixels(),
                        middle + middleBytes, planeBytes - middleBytes);
  InitPictureHeader(picture.header, newSize.width, newSize.height, 24);
  return true;
}

bool PictureScaler::ScalePicture(const std::uint8_t* src, std::uint8_t* dst, int w1, int h1, int w2,
                                 int h2, ProgressBar& progress) {
  Impl& s = *impl_;
  if (!s.Fits(w1, h1) || !s.Fits(w2, h1) || !s.Fits(w2, h2)) return false;
  if (s.StripsTake(w1, w2, h1, PassStep(w1, w2))) {
    s.ScaleInterleaved(src, dst, w1, h1, w2, h2, progress);
    return true;
  }
  SplitPlanes(src, w1, h1);
  ResampleRows(w1, w2, h1, progress);
  TransposePlanes(h1, w2);
  ResampleRows(h1, h2, w2, progress);
  MergePlanes(dst, w2, h2);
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
  const Impl::RowTaps* taps = strips ? &s.TapsFor(n, m, false) : nullptr;
  for (int ch = 0; ch < kChannels; ++ch) {
    s.Advance(progress);
    if (strips) {
      for (int first = 0; first < rows; first += kStripRows) {
        // The last strip ends at the last row, overlapping the one before if need be.
        s.ResampleStrip(*taps, s.in[ch], s.out[ch], std::min(first, rows - kStripRows), kStripRows,
                        1);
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
