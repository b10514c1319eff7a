// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/orientation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kob {

namespace {

constexpr int kTile = 64;  // pixels a side: a tile's source and target rows stay in the cache

struct Pixel {
  std::uint8_t bytes[3];
};

// Row y counted from the top of a bottom-up picture of height rows.
template <typename P>
P* TopRow(P* pixels, int width, int height, int y) {
  return pixels + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width);
}

void MirrorRows(Pixel* pixels, int width, int height) {
  for (int y = 0; y < height; ++y) {
    Pixel* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::reverse(row, row + width);
  }
}

void FlipRows(Pixel* pixels, int width, int height) {
  const std::size_t stride = static_cast<std::size_t>(width);
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels + top * stride, pixels + (top + 1) * stride, pixels + bottom * stride);
  }
}

// The quarter turns and their mirrors: upright pixel (u, v), counted from the top-left of the
// height x width upright picture, is stored pixel (x, y) = (v, u) read in the directions
// that mirrorX and mirrorY reverse. Done in tiles, which keeps both sides' rows in the cache.
void TurnQuarter(const Pixel* stored, int width, int height, Pixel* upright, bool mirrorX,
                 bool mirrorY) {
  Pixel* const target = upright;
  const Pixel* const source = stored;
  const int uprightWidth = height;
  const int uprightHeight = width;
  for (int v0 = 0; v0 < uprightHeight; v0 += kTile) {
    for (int u0 = 0; u0 < uprightWidth; u0 += kTile) {
      const int v1 = std::min(v0 + kTile, uprightHeight);
      const int u1 = std::min(u0 + kTile, uprightWidth);
      for (int v = v0; v < v1; ++v) {
        Pixel* row = TopRow(target, uprightWidth, uprightHeight, v);
        const int x = mirrorX ? width - 1 - v : v;
        for (int u = u0; u < u1; ++u) {
          const int y = mirrorY ? height - 1 - u : u;
          row[u] = TopRow(source, width, height, y)[x];
        }
      }
    }
  }
}

}  // namespace

bool SwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

bool TurnUpright(PictureBuffer& picture, int orientation, PictureBuffer& work) {
  const int width = picture.width();
  const int height = picture.height();
  if (orientation < 2 || orientation > 8 || width <= 0 || height <= 0) return true;
  auto* pixels = reinterpret_cast<Pixel*>(picture.pixels());
  const std::int64_t area = static_cast<std::int64_t>(width) * height;
  if (!SwapsAxes(orientation)) {
    // Rows stored bottom-up: a picture upside down is its memory rows in reverse order.
    if (orientation == 2 || orientation == 3) MirrorRows(pixels, width, height);
    if (orientation == 3 || orientation == 4) FlipRows(pixels, width, height);
    return true;
  }
  if (work.pixels() == nullptr || area > work.capacity()) return false;
  auto* turned = reinterpret_cast<Pixel*>(work.pixels());
  // 5: the transpose; 6: the top row is the stored left column read upwards; 7: the transverse;
  // 8: the top row is the stored right column read downwards.
  const bool mirrorX = orientation == 7 || orientation == 8;
  const bool mirrorY = orientation == 6 || orientation == 7;
  TurnQuarter(pixels, width, height, turned, mirrorX, mirrorY);
  std::memcpy(pixels, turned, static_cast<std::size_t>(area) * sizeof(Pixel));
  InitPictureHeader(picture.header, height, width, 24);
  return true;
}

}  // namespace kob
