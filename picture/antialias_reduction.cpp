// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/antialias_reduction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "picture/resample_kernels.h"
#include "picture/simd.h"

namespace kob {

namespace {

constexpr std::int32_t kWeightOne = 1 << kAntialiasWeightBits;
constexpr std::int32_t kWeightHalf = kWeightOne / 2;
constexpr int kLobes = 3;

// (-1)^k pi^(2k+1) / (2k+1)!, the nearest doubles: sin(pi r) = r (c0 + r^2 (c1 + r^2 (...))).
// Twelve terms leave an error below 2^-60 for |r| <= 1/2.
constexpr double kSinPiTerms[12] = {
    3.141592653589793,     -5.16771278004997,       2.5501640398773455,     -0.5992645293207921,
    0.08214588661112823,   -0.0073704309457143504,  0.00046630280576761255, -2.1915353447830217e-05,
    7.952054001475513e-07, -2.2948428997269873e-08, 5.392664662608129e-10,  -1.0518471716932065e-11,
};

std::uint8_t Limit(std::int32_t level) {
  return static_cast<std::uint8_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
}

// Output sample j's centre in the input and the input samples within the stretched kernel's
// support around it, before they are clamped into the input.
struct TapRange {
  double centre;
  int lowest;
  int highest;
};

// An axis of inputSize samples whose last one holds the fraction `part` (0 < part <= 1) of a
// pixel: sample i stands at i, the last one at the centre of its real part, and those repeated
// beyond it follow on from the real end a whole pixel apart.
struct AxisSamples {
  int size;
  double part;
  double PositionOf(int i) const {
    if (part == 1 || i < size - 1) return i;
    return i == size - 1 ? size - 1.5 + part / 2 : i - 1 + part;
  }
  double WeightOf(int i) const { return i == size - 1 ? part : 1; }
};

TapRange RangeOf(int j, double ratio, double support, const AxisSamples& axis) {
  const double centre = (j + 0.5) * ratio - 0.5;
  // Beyond a partial last sample the positions lag their indices by 1 - part.
  return {centre, static_cast<int>(std::floor(centre - support)) + 1,
          static_cast<int>(std::floor(centre + support + (1 - axis.part)))};
}

// The weights of one output sample, whose taps start at `first`, into weights[0 .. count - 1].
// raw holds count doubles of work.
void FillWeights(const TapRange& range, int first, const AxisSamples& axis, double scale,
                 int count, double* raw, std::int16_t* weights) {
  std::fill(raw, raw + count, 0.0);
  double total = 0;
  for (int i = range.lowest; i <= range.highest; ++i) {
    const double kernel = Lanczos3((axis.PositionOf(i) - range.centre) / scale);
    const double value = kernel * axis.WeightOf(i);
    raw[std::clamp(i, 0, axis.size - 1) - first] += value;  // beyond the ends: the end sample
    total += value;
  }
  std::int32_t sum = 0;
  int largest = 0;
  for (int k = 0; k < count; ++k) {
    const std::int32_t weight =
        static_cast<std::int32_t>(std::floor(raw[k] / total * kWeightOne + 0.5));
    weights[k] = static_cast<std::int16_t>(weight);
    sum += weight;
    if (weight > weights[largest]) largest = k;
  }
  weights[largest] = static_cast<std::int16_t>(weights[largest] + (kWeightOne - sum));
}

// Output bytes out[0 .. kBytes - 1] from the rows at row, row + tapStep, ... with the weights:
// a fixed width, so that the sums stay in vector registers over all the taps.
template <int kBytes>
KOB_INLINE void SumRowBlock(const std::uint8_t* row, std::ptrdiff_t tapStep,
                            const std::int16_t* weights, int count, std::uint8_t* out) {
  std::int32_t sums[kBytes];
  for (int i = 0; i < kBytes; ++i) sums[i] = kWeightHalf;
  for (int k = 0; k < count; ++k, row += tapStep) {
    const std::int32_t weight = weights[k];
    for (int i = 0; i < kBytes; ++i) sums[i] += weight * row[i];
  }
  for (int i = 0; i < kBytes; ++i) out[i] = Limit(sums[i] >> kAntialiasWeightBits);
}

// The same for a row narrower than a block.
KOB_INLINE void SumRowBytes(const std::uint8_t* row, std::ptrdiff_t tapStep,
                            const std::int16_t* weights, int count, std::uint8_t* out, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    std::int32_t sum = kWeightHalf;
    for (int k = 0; k < count; ++k) sum += weights[k] * row[k * tapStep + i];
    out[i] = Limit(sum >> kAntialiasWeightBits);
  }
}

// The columns pass's blocks: 128 bytes of a row at a time keep their sums in registers.
constexpr int kColumnBlockBytes = 128;
// The rows pass's strips, turned column by column: 32 rows of three bytes, 96 bytes a column.
constexpr int kTurnedStripRows = 32;

// The rows pass pixel by pixel, for pictures of fewer rows than a strip.
KOB_CLONES void ReduceRowsPixelByPixel(const std::uint8_t* src, int inputWidth, int rows,
                                       const AntialiasTaps& taps, std::uint8_t* dst) {
  const int outputWidth = static_cast<int>(taps.first.size());
  const int count = taps.count;
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* in = src + static_cast<std::size_t>(y) * inputWidth * 3;
    std::uint8_t* out = dst + static_cast<std::size_t>(y) * outputWidth * 3;
    for (int x = 0; x < outputWidth; ++x, out += 3) {
      const std::uint8_t* p = in + static_cast<std::size_t>(taps.first[x]) * 3;
      const std::int16_t* w = taps.weights.data() + static_cast<std::size_t>(x) * count;
      std::int32_t blue = kWeightHalf, green = kWeightHalf, red = kWeightHalf;
      for (int k = 0; k < count; ++k, p += 3) {
        blue += w[k] * p[0];
        green += w[k] * p[1];
        red += w[k] * p[2];
      }
      out[0] = Limit(blue >> kAntialiasWeightBits);
      out[1] = Limit(green >> kAntialiasWeightBits);
      out[2] = Limit(red >> kAntialiasWeightBits);
    }
  }
}

// The rows pass on one strip of kTurnedStripRows rows stored column by column: a pixel column is
// the blue bytes of its kTurnedStripRows rows, then the green, then the red, so an output column is
// a sum of whole input columns with one weight each, as in the columns pass.
KOB_CLONES void SumStripColumns(const std::uint8_t* columns, const AntialiasTaps& taps,
                                std::uint8_t* out) {
  constexpr int kColumnBytes = 3 * kTurnedStripRows;
  const int outputWidth = static_cast<int>(taps.first.size());
  for (int x = 0; x < outputWidth; ++x) {
    SumRowBlock<kColumnBytes>(columns + static_cast<std::size_t>(taps.first[x]) * kColumnBytes,
                              kColumnBytes,
                              taps.weights.data() + static_cast<std::size_t>(x) * taps.count,
                              taps.count, out + static_cast<std::size_t>(x) * kColumnBytes);
  }
}

}  // namespace

double SinPi(double x) {
  if (!(std::abs(x) < 0x1p52)) return 0;  // every double this large is an integer (NaN: 0 too)
  // x = n + r with n the nearest integer, |r| <= 1/2; the subtraction is exact.
  const double n = std::floor(x + 0.5);
  const double r = x - n;
  // The polynomial in z = r^2 by Estrin's scheme: pairs, then pairs of pairs, so that the
  // products do not wait on each other as Horner's do.
  const double* c = kSinPiTerms;
  const double z = r * r;
  const double z2 = z * z;
  const double z4 = z2 * z2;
  const double low = (c[0] + c[1] * z) + z2 * (c[2] + c[3] * z);
  const double middle = (c[4] + c[5] * z) + z2 * (c[6] + c[7] * z);
  const double high = (c[8] + c[9] * z) + z2 * (c[10] + c[11] * z);
  const double value = r * ((low + z4 * middle) + (z4 * z4) * high);
  // sin(pi (n + r)) = (-1)^n sin(pi r)
  return (static_cast<std::int64_t>(n) & 1) == 0 ? value : -value;
}

double Lanczos3(double x) {
  if (x == 0) return 1;
  if (x <= -kLobes || x >= kLobes) return 0;
  const double pi = kSinPiTerms[0];
  // sinc(x) sinc(x / 3) = 3 sin(pi x) sin(pi x / 3) / (pi^2 x^2)
  return kLobes * SinPi(x) * SinPi(x / kLobes) / (pi * pi * x * x);
}

namespace {

// The taps of an axis read from its other end: output sample j takes those of outputSize - 1 - j,
// mirrored.
void MirrorTaps(AntialiasTaps& taps, int inputSize, int outputSize) {
  const std::vector<std::int32_t> first = taps.first;
  const std::vector<std::int16_t> weights = taps.weights;
  const std::size_t count = static_cast<std::size_t>(taps.count);
  for (int j = 0; j < outputSize; ++j) {
    const std::size_t mirrored = static_cast<std::size_t>(outputSize - 1 - j);
    taps.first[j] = inputSize - taps.count - first[mirrored];
    for (std::size_t k = 0; k < count; ++k) {
      taps.weights[j * count + k] = weights[mirrored * count + count - 1 - k];
    }
  }
}

}  // namespace

void MakeAntialiasTaps(int inputSize, int outputSize, AntialiasTaps& taps, PartialEdge edge) {
  edge.eighths = std::clamp(edge.eighths, 1, 8);
  if (edge.eighths == 8) edge.atStart = false;
  if (taps.inputSize == inputSize && taps.outputSize == outputSize && taps.edge == edge) return;
  taps.inputSize = 0;  // until they are complete
  taps.outputSize = 0;
  // A partial sample at the start is that at the end of the axis read backwards.
  const AxisSamples axis{inputSize, edge.eighths / 8.0};
  const double length = inputSize - 1 + axis.part;
  const double ratio = length / outputSize;
  const double scale = std::max(ratio, 1.0);  // the kernel's stretch: wider only to reduce
  const double support = kLobes * scale;
  // Every sample gets as many taps as the widest clamped range.
  int count = 1;
  for (int j = 0; j < outputSize; ++j) {
    const TapRange range = RangeOf(j, ratio, support, axis);
    count = std::max(count, std::min(range.highest, inputSize - 1) - std::max(range.lowest, 0) + 1);
  }
  taps.count = count;
  taps.first.resize(static_cast<std::size_t>(outputSize));
  taps.weights.resize(static_cast<std::size_t>(outputSize) * count);
  std::vector<double> raw(static_cast<std::size_t>(count));
  for (int j = 0; j < outputSize; ++j) {
    const TapRange range = RangeOf(j, ratio, support, axis);
    // Near the end the taps start early enough to stay inside; the leading weights are then 0.
    const int first = std::min(std::max(range.lowest, 0), inputSize - count);
    taps.first[j] = first;
    FillWeights(range, first, axis, scale, count, raw.data(),
                taps.weights.data() + static_cast<std::size_t>(j) * count);
  }
  if (edge.atStart) MirrorTaps(taps, inputSize, outputSize);
  taps.inputSize = inputSize;
  taps.outputSize = outputSize;
  taps.edge = edge;
}

PartialEdges ScaledDecodeEdges(std::int32_t storedWidth, std::int32_t storedHeight,
                               int scaleEighths, int orientation) {
  // The decoded side is storedSide x M / 8 rounded up; its last sample holds the remainder.
  const auto part = [scaleEighths](std::int32_t side) {
    const int remainder = static_cast<int>(static_cast<std::int64_t>(side) * scaleEighths % 8);
    return remainder == 0 ? 8 : remainder;
  };
  const int right = part(storedWidth);
  const int bottom = part(storedHeight);
  // Where the stored picture's right column and bottom row go when it is turned upright: which
  // upright axis each lies across, and whether at its start.
  switch (orientation) {
    case 2: return {{right, true}, {bottom, false}};
    case 3: return {{right, true}, {bottom, true}};
    case 4: return {{right, false}, {bottom, true}};
    case 5: return {{bottom, false}, {right, false}};
    case 6: return {{bottom, true}, {right, false}};
    case 7: return {{bottom, true}, {right, true}};
    case 8: return {{bottom, false}, {right, true}};
    default: return {{right, false}, {bottom, false}};
  }
}

std::size_t AntialiasRowsWorkBytes(int inputWidth, int outputWidth) {
  return (static_cast<std::size_t>(inputWidth) + outputWidth) * 3 * kTurnedStripRows;
}

void ReduceRowsAntialiased(const std::uint8_t* src, int inputWidth, int rows,
                           const AntialiasTaps& taps, std::uint8_t* dst, std::uint8_t* work,
                           std::size_t workBytes) {
  const int outputWidth = static_cast<int>(taps.first.size());
  if (rows < kTurnedStripRows || workBytes < AntialiasRowsWorkBytes(inputWidth, outputWidth)) {
    ReduceRowsPixelByPixel(src, inputWidth, rows, taps, dst);
    return;
  }
  std::uint8_t* columnsIn = work;
  std::uint8_t* columnsOut = work + static_cast<std::size_t>(inputWidth) * 3 * kTurnedStripRows;
  const std::size_t inBytes = static_cast<std::size_t>(inputWidth) * 3;
  const std::size_t outBytes = static_cast<std::size_t>(outputWidth) * 3;
  for (int strip = 0; strip < rows; strip += kTurnedStripRows) {
    // The last strip ends at the last row, overlapping the one before.
    const int first = std::min(strip, rows - kTurnedStripRows);
    TransposeBytes(src + first * inBytes, inBytes, columnsIn, kTurnedStripRows, kTurnedStripRows,
                   static_cast<int>(inBytes));
    SumStripColumns(columnsIn, taps, columnsOut);
    TransposeBytes(columnsOut, kTurnedStripRows, dst + first * outBytes, outBytes,
                   static_cast<int>(outBytes), kTurnedStripRows);
  }
}

KOB_CLONES void ReduceColumnsAntialiased(const std::uint8_t* src, int rowBytes, int inputRows,
                                         const AntialiasTaps& taps, std::uint8_t* dst) {
  const int outputRows = static_cast<int>(taps.first.size());
  const std::ptrdiff_t stride = rowBytes;
  for (int y = 0; y < outputRows; ++y) {
    // Row y from the top is memory row outputRows - 1 - y; its taps go up the picture, so down
    // in memory.
    const std::uint8_t* top = src + (inputRows - 1 - taps.first[y]) * stride;
    const std::int16_t* weights = taps.weights.data() + static_cast<std::size_t>(y) * taps.count;
    std::uint8_t* out = dst + (outputRows - 1 - y) * stride;
    if (rowBytes < kColumnBlockBytes) {
      SumRowBytes(top, -stride, weights, taps.count, out, rowBytes);
      continue;
    }
    // The last block ends at the row's end, overlapping the one before.
    for (int x = 0; x < rowBytes; x += kColumnBlockBytes) {
      const int at = std::min(x, rowBytes - kColumnBlockBytes);
      SumRowBlock<kColumnBlockBytes>(top + at, -stride, weights, taps.count, out + at);
    }
  }
}

}  // namespace kob
