// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

// The antialiasing reduction of a large picture: a separable Lanczos-3 filter whose support
// widens with the ratio, in exact integer arithmetic, so that every processor and compiler gives
// the same bytes. The size ladder's cubic steps then start from a picture they can reduce.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kob {

// sin(pi x), reduced to |r| <= 1/2 and summed as a polynomial in plain double arithmetic: the
// same bits on every machine, where the library's sin may change its last bit between versions.
// Exactly 0 at every integer.
double SinPi(double x);

// The Lanczos-3 kernel sinc(x) sinc(x / 3) for |x| < 3, 0 beyond.
double Lanczos3(double x);

// The weights in units of 2^-14: those of one output sample sum to exactly 2^14.
inline constexpr int kAntialiasWeightBits = 14;

// The end sample of an axis that holds only part of a pixel of real picture: a DCT scale M / 8
// of a side that is not a multiple of 8 / M leaves the last decoded column or row made of a
// fraction of picture and the rest of the block's padding. Turned upright, that sample may be
// the first one. eighths is the part of it that is picture, 8 when it is whole.
struct PartialEdge {
  int eighths = 8;
  bool atStart = false;
  bool operator==(const PartialEdge&) const = default;
};

// The partial samples of an upright picture: x along its rows (left to right), y along its
// columns (top to bottom).
struct PartialEdges {
  PartialEdge x;
  PartialEdge y;
};

// The partial samples of a picture of storedWidth x storedHeight decoded at scale M / 8 and
// turned upright as the EXIF orientation (1 to 8) says.
PartialEdges ScaledDecodeEdges(std::int32_t storedWidth, std::int32_t storedHeight,
                               int scaleEighths, int orientation);

// The filter of one axis reduced from inputSize to outputSize samples. Output sample j is
// sum over k < count of weights[j x count + k] x input[first[j] + k]. Every sample has count
// taps, all inside the input: those of a short support are padded with zero weights.
struct AntialiasTaps {
  int inputSize = 0;  // the sizes and the edge they were made for
  int outputSize = 0;
  PartialEdge edge;
  int count = 0;
  std::vector<std::int32_t> first;
  std::vector<std::int16_t> weights;
};

// The taps of the reduction of inputSize samples to outputSize (0 < outputSize <= inputSize).
// The input is inputSize samples long, less what edge's partial sample lacks; ratio r = that
// length / outputSize; output sample j is centred on input position (j + 0.5) r - 0.5 and takes
// the kernel stretched by r (at least 1), so 3 r input samples on each side. A partial sample
// stands at the centre of its real part and weighs by the part it holds. Samples beyond the
// ends (the real picture's ends) are the end samples repeated: their weights go to the end
// sample.
// The double weights, normalised to sum 1, are rounded to units of 2^-14 and what the rounding
// left over goes to the largest one. The vectors grow as needed and never shrink; taps already
// made for the same sizes are kept as they are, as a run of pictures of one camera meets them.
// May throw std::bad_alloc.
void MakeAntialiasTaps(int inputSize, int outputSize, AntialiasTaps& taps,
                       PartialEdge edge = {});

// The work bytes that let the rows pass go through strips of rows turned column by column,
// where its sums run along contiguous bytes. With less it works pixel by pixel (the same bytes).
std::size_t AntialiasRowsWorkBytes(int inputWidth, int outputWidth);

// The rows pass: rows of inputWidth pixels of three bytes (inputWidth x 3 bytes apart, no
// padding) filtered by taps into rows of taps.first.size() pixels, likewise packed. Each byte
// is (sum of weight x byte + 2^13) >> 14, limited to 0 .. 255. work (workBytes long) is
// scratch memory, apart from src and dst.
void ReduceRowsAntialiased(const std::uint8_t* src, int inputWidth, int rows,
                           const AntialiasTaps& taps, std::uint8_t* dst, std::uint8_t* work,
                           std::size_t workBytes);

// The columns pass: inputRows rows of rowBytes bytes, stored bottom-up as a picture's rows are,
// filtered by taps (which count rows from the top) into taps.first.size() rows, also bottom-up.
// Each byte is the sum of the bytes above and below it, as in the rows pass.
void ReduceColumnsAntialiased(const std::uint8_t* src, int rowBytes, int inputRows,
                              const AntialiasTaps& taps, std::uint8_t* dst);

}  // namespace kob
