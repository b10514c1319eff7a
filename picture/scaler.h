// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "picture/antialias_reduction.h"
#include "picture/picture_buffer.h"
#include "platform/progress_bar.h"

namespace kob {

namespace test {
class ScalerProbe;
}  // namespace test

struct ResampleKernels;

// The long sides of the size ladder's rungs, the lines of the size list up to 800x600.
inline constexpr int kLadderWidths[] = {800, 640, 480, 400, 320, 240, 160};

// The width that a size list line names: "640x480" gives 640; 0 when the text holds no number.
// The line names a 4:3 frame, and this is its long side.
int ReadTargetWidth(std::string_view sizeLine);

struct PictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A picture taller than wide: the frame's long side bounds its height. Any other picture, a
// square one too, is bounded by its width.
inline bool IsPortrait(PictureSize size) { return size.height > size.width; }
inline std::int32_t LongSide(PictureSize size) {
  return IsPortrait(size) ? size.height : size.width;
}

// The side across a picture whose side `along` becomes newAlong: other x newAlong / along to the
// nearest pixel (halves up), at least 1; exactly newAlong x 3 / 4 for a 4:3 picture (other ==
// along x 3 / 4), as the ladder's heights are.
std::int32_t ProportionalSide(std::int32_t other, std::int32_t along, std::int32_t newAlong);

// A picture of shape's proportion whose long side is newLongSide, each side computed once from
// shape: 6000 x 4000 gives 800 x 533, 3024 x 4032 gives 600 x 800.
PictureSize FittedSize(PictureSize shape, std::int32_t newLongSide);

// The size reduction: separable cubic convolution (a = -1) on three colour planes, one step per
// ladder width. All working memory is taken once by Allocate.
class PictureScaler {
 public:
  PictureScaler();
  ~PictureScaler();
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  // Six planes of maxPixel bytes and the per-pass work rows. False if the memory cannot be had.
  bool Allocate(std::int32_t maxPixel);

  // Reduces source (width x height as its header says) along the ladder to the frame whose long
  // side is targetWidth, into output's pixels: each rung w below the picture's long side (its
  // height for a portrait one) and at least targetWidth gives FittedSize(shape, w), shape being
  // the source's own size unless given (the upright picture as stored, when source was brought
  // to the ladder's start from a larger one). The source pixels serve as the work area between
  // steps and its header is not changed. Sets the progress range to 6 x steps and advances it by
  // 6 per step. Returns the size of the result; the caller sets output's header from it. Without
  // a rung the pixels are copied and the size is the source's. A picture beyond the planes or
  // either buffer is left alone and the result is 0 x 0.
  PictureSize ReduceToWidth(PictureBuffer& source, PictureBuffer& output, int targetWidth,
                            ProgressBar& progress, PictureSize shape = {});

  // ReduceToWidth with the first step made piece by piece on the rows as they are decoded, while
  // they are in the cache. BeginReduceToWidth says whether that applies to a width x height
  // picture reduced to targetWidth, into the buffers the finish will be given (source's header
  // may still be unset). ReduceRows then takes rows first .. first + count - 1 (memory rows,
  // bottom row first) at rows, each row once, in the decoder's order: every piece lies just below
  // the one before and all but the last are of 16 rows. The pieces are the picture's own rows,
  // each made of its row pass alone, or all of them rows put where RowsAnywhere said, up to 16 at
  // a time: then the whole first step follows them and the picture's pixels are never read.
  // FinishReduceToWidth, once every row is given, does the rest and returns what ReduceToWidth
  // would, with the same bytes; 0 x 0 when nothing was begun for this picture or the pieces
  // broke that order.
  bool BeginReduceToWidth(PictureBuffer& source, PictureBuffer& output, std::int32_t width,
                          std::int32_t height, int targetWidth);
  // Room for count rows that the reduction begun can take from anywhere; null when the rows
  // must be given in place.
  std::uint8_t* RowsAnywhere(std::int32_t count);
  void ReduceRows(const std::uint8_t* rows, std::int32_t first, std::int32_t count);
  PictureSize FinishReduceToWidth(PictureBuffer& source, PictureBuffer& output, int targetWidth,
                                  ProgressBar& progress);

  // The reduction of a large picture to newSize in place, with an antialiasing filter whose
  // support widens with the ratio (exact integer arithmetic: the same bytes on every processor);
  // edges says which end sample of each axis holds only part of a pixel (a DCT-scaled decode), so
  // that it weighs only as much. The picture's header is set to the new size. False, the picture
  // left alone, when newSize is larger than the picture on either side, the picture is beyond
  // the planes or the filter's tables cannot be had.
  bool ReduceAntialiased(PictureBuffer& picture, PictureSize newSize,
                         const PartialEdges& edges = {});

  // The kernel set of the passes: the processor's best unless a benchmark names another of
  // RunnableResampleKernels(), which must outlive the scaler. Allocate keeps it.
  void UseKernels(const ResampleKernels& kernels);

 private:
  // The steps, which the tests reach through their ScalerProbe. Sizes beyond the planes do
  // nothing (false).
  bool ScalePicture(const std::uint8_t* src, std::uint8_t* dst, int w1, int h1, int w2, int h2,
                    ProgressBar& progress);
  void SplitPlanes(const std::uint8_t* src, int width, int height);
  bool ResampleRows(int n, int m, int rows, ProgressBar& progress);
  void TransposePlanes(int rows, int columns);
  void MergePlanes(std::uint8_t* dst, int width, int height) const;
  std::uint8_t* planeIn(int channel);
  std::uint8_t* planeOut(int channel);

  friend class test::ScalerProbe;

  enum class FirstStep { None, RowsMade, Made };
  PictureSize Ladder(PictureBuffer& source, PictureBuffer& output, int targetWidth,
                     PictureSize shape, FirstStep first, ProgressBar& progress);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kob
