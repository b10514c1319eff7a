// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/picture_buffer.h"

#include <cstddef>
#include <new>
#include <utility>

namespace kob {

void InitPictureHeader(BitmapInfoHeader& header, std::int32_t width, std::int32_t height,
                       std::int32_t bitCount) {
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<std::uint16_t>(bitCount);
  header.biCompression = 0;  // BI_RGB
  // bitCount x height x width in signed 32-bit arithmetic, in that order, wrapping as the
  // original's int did (done on unsigned values, where wrapping is defined), then / 8 toward zero.
  const std::uint32_t product = static_cast<std::uint32_t>(bitCount) *
                                static_cast<std::uint32_t>(height) *
                                static_cast<std::uint32_t>(width);
  header.biSizeImage = static_cast<std::uint32_t>(static_cast<std::int32_t>(product) / 8);
  header.biXPelsPerMeter = 0;
  header.biYPelsPerMeter = 0;
  header.biClrUsed = bitCount == 8 ? 256u : 0u;
  header.biClrImportant = 0;
}

PictureBuffer::PictureBuffer() { InitPictureHeader(header, 0, 0, 24); }

PictureBuffer::PictureBuffer(PictureBuffer&& other) noexcept
    : header(other.header),
      pixels_(std::move(other.pixels_)),
      capacity_(std::exchange(other.capacity_, 0)) {
  InitPictureHeader(other.header, 0, 0, 24);
}

PictureBuffer& PictureBuffer::operator=(PictureBuffer&& other) noexcept {
  if (this != &other) {
    header = other.header;
    pixels_ = std::move(other.pixels_);
    capacity_ = std::exchange(other.capacity_, 0);
    InitPictureHeader(other.header, 0, 0, 24);
  }
  return *this;
}

bool PictureBuffer::Allocate(std::int32_t capacity) {
  pixels_.reset();
  capacity_ = 0;
  if (capacity <= 0) return false;
  // No zero fill: only the bytes of a decoded picture are ever read.
  pixels_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(capacity) * 3]);
  if (!pixels_) return false;
  capacity_ = capacity;
  return true;
}

}  // namespace kob
