// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bitmap_header.h"

namespace kob {

// Fills a header for a picture of width x height pixels of bitCount bits (every caller passes 24).
void InitPictureHeader(BitmapInfoHeader& header, std::int32_t width, std::int32_t height,
                       std::int32_t bitCount);

// One picture of 24-bit pixels in a pixel area of fixed capacity, taken once and never resized.
// Pixels are blue, green, red; rows are bottom-up and exactly width x 3 bytes, without padding.
// Only the first width x height x 3 bytes belong to the picture now held.
class PictureBuffer {
 public:
  PictureBuffer();  // width 0, height 0, 24 bits, no pixel area
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;
  // A moved-from buffer is empty and has no pixel area, so nothing can write through it.
  PictureBuffer(PictureBuffer&& other) noexcept;
  PictureBuffer& operator=(PictureBuffer&& other) noexcept;

  // Takes a pixel area of capacity pixels (capacity x 3 bytes). False when capacity is not
  // positive or the memory cannot be had; the buffer then has no area (capacity 0).
  bool Allocate(std::int32_t capacity);

  std::int32_t capacity() const { return capacity_; }
  std::int32_t width() const { return header.biWidth; }
  std::int32_t height() const { return header.biHeight; }
  std::uint8_t* pixels() { return pixels_.get(); }
  const std::uint8_t* pixels() const { return pixels_.get(); }

  BitmapInfoHeader header;

 private:
  std::unique_ptr<std::uint8_t[]> pixels_;
  std::int32_t capacity_ = 0;
};

}  // namespace kob
