// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/resample_kernels.h"

#include <cstdint>

namespace kob {

namespace {

// The lane windows of a block whose index is made: each lane's 32 input bytes, from its lowest
// tap on or ending at the row's end, and its taps re-based to their halves. False when a lane's
// taps spread beyond kLaneWindowBytes.
bool FillLaneWindows(int inBytes, RowBlock& block) {
  for (int lane = 0; lane < 4; ++lane) {
    // Both start outside the index range 0 .. 127, so the first tap replaces them.
    int low = kRowWindowBytes, high = -1;
    for (const auto& index : block.index) {
      for (int i = 16 * lane; i < 16 * lane + 16; ++i) {
        low = index[i] < low ? index[i] : low;
        high = index[i] > high ? index[i] : high;
      }
    }
    // Near the row's end the window moves back to stay inside the row: with inBytes 300,
    // block.window 172 and low 110, the lowest tap is at 282, but start becomes 268 and that tap
    // lands at 14.
    const int start = block.window + low < inBytes - kLaneWindowBytes
                          ? block.window + low
                          : inBytes - kLaneWindowBytes;
    // Tested before the re-basing below, which needs every tap within 0 .. 31 of start.
    if (block.window + high - start >= kLaneWindowBytes) return false;
    block.laneWindow[lane] = start;
    for (int q = 0; q < 4; ++q) {
      for (int i = 16 * lane; i < 16 * lane + 16; ++i) {
        const int at = block.window + block.index[q][i] - start;  // 0 .. 31
        // A byte shuffle within 128-bit lanes gives zero for an index with bit 7 set, so the picks
        // from the two halves can be merged. A tap at 20 becomes 0x80 for the low half and 4 for
        // the high one.
        block.laneIndex[q][0][i] = static_cast<std::uint8_t>(at < 16 ? at : 0x80);
        block.laneIndex[q][1][i] = static_cast<std::uint8_t>(at < 16 ? 0x80 : at - 16);
      }
    }
  }
  return true;
}

}  // namespace

// A return of 0 can come after some blocks are already filled, so the caller must then ignore them
// all.
int MakeRowBlocks(int n, int m, int channels, const std::int32_t* base, const double* t,
                  const CubicDigits* digits, RowBlock* blocks, int capacity, bool narrowLanes) {
  const int inBytes = n * channels;
  const int outBytes = m * channels;
  if (n <= 0 || m <= 0 || outBytes < kRowBlockBytes || inBytes < kRowWindowBytes) return 0;
  const int count = (outBytes + kRowBlockBytes - 1) / kRowBlockBytes;
  if (count > capacity) return 0;
  auto tapPixel = [&](int j, int k) {
    const int pixel = base[j] - 1 + k;
    return pixel < 0 ? 0 : (pixel > n - 1 ? n - 1 : pixel);
  };
  for (int b = 0; b < count; ++b) {
    RowBlock& block = blocks[b];
    // With 150 output bytes there are three blocks, at 0, 64 and 86; bytes 86 to 127 are produced
    // twice, from the same taps and fractions.
    block.first = b * kRowBlockBytes < outBytes - kRowBlockBytes ? b * kRowBlockBytes
                                                                 : outBytes - kRowBlockBytes;
    // A first walk over the block's taps finds their range, since the indices written by the
    // second walk are relative to the window. A block may begin inside a pixel: with 3 channels,
    // byte 64 is channel 1 of pixel 21.
    int low = inBytes, high = -1;
    for (int o = 0, j = block.first / channels, ch = block.first % channels; o < kRowBlockBytes;
         ++o, j += ch + 1 == channels, ch = ch + 1 == channels ? 0 : ch + 1) {
      for (int k = 0; k < 4; ++k) {
        const int tap = tapPixel(j, k) * channels + ch;
        low = tap < low ? tap : low;
        high = tap > high ? tap : high;
      }
    }
    // The window never reaches past the row's end, so no row is read beyond its bytes.
    block.window = low < inBytes - kRowWindowBytes ? low : inBytes - kRowWindowBytes;
    // Past this test each tap lies 0 .. 127 bytes into the window, so its index fits a byte.
    if (high - block.window >= kRowWindowBytes) return 0;
    // The masks are only ORed into below, so bits left from an earlier use of the block would
    // survive.
    for (auto& mask : block.checked) mask = 0;
    for (auto& mask : block.checkedBytes) mask = 0;
    for (auto& mask : block.nearOne) mask = 0;
    for (auto& mask : block.nearOneBytes) mask = 0;
    for (int o = 0, j = block.first / channels, ch = block.first % channels; o < kRowBlockBytes;
         ++o, j += ch + 1 == channels, ch = ch + 1 == channels ? 0 : ch + 1) {
      // Output byte 37, for example, goes to group 1, place 9, and its taps to index bytes 36 to
      // 39.
      const int group = (o >> 2) & 3;
      const int place = 4 * (o >> 4) + (o & 3);
      for (int k = 0; k < 4; ++k) {
        block.index[group][4 * place + k] =
            static_cast<std::uint8_t>(tapPixel(j, k) * channels + ch - block.window);
      }
      const bool nearOne = NearOne(t[j]);
      const CubicDigits weights = nearOne ? NearOneDigits() : digits[j];
      for (int i = 0; i < 3; ++i) block.digits[group][i][place] = weights.packed[i];
      // Stays the true fraction even where the digits were replaced, because the formula needs it
      // for unsure lanes.
      block.fraction[group][place] = t[j];
      if (nearOne) {
        block.nearOne[group] |= static_cast<std::uint16_t>(1u << place);
        block.nearOneBytes[o >> 5] |= 1u << (o & 31);
      } else if (t[j] != 0.0) {
        block.checked[group] |= static_cast<std::uint16_t>(1u << place);
        block.checkedBytes[o >> 5] |= 1u << (o & 31);
      }
    }
    // Has to follow the loop above, as it reads the finished indices of all four groups.
    if (narrowLanes && !FillLaneWindows(inBytes, block)) return 0;
  }
  return count;
}

}  // namespace kob
