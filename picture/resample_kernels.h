#pragma once

#include <cstddef>
#include <cstdint>

namespace kob {

// One sample of the cubic convolution (a = -1) from the taps p0..p3 at fraction t, in the
// program's order of double operations, truncated and limited to 0..255.
inline std::uint8_t CubicSample(int p0, int p1, int p2, int p3, double t) {
  const double v = (((p3 - p2 - p0 + p1) * t + (2 * (p0 - p1) - p3 + p2)) * t + (p2 - p0)) * t + p1;
  const int level = static_cast<int>(v);
  return static_cast<std::uint8_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
}

// A strip is kStripRows picture rows stored column by column: column c is kStripRows bytes,
// one per row. The resampling of a strip then runs along contiguous memory for all its rows.
inline constexpr int kStripRows = 16;

// The vector kernels, chosen once for the processor. Each gives exactly CubicSample's bytes.
struct ResampleKernels {
  // out[x] = CubicSample(r0[x], r1[x], r2[x], r3[x], t) for x < count.
  void (*combineRows)(const std::uint8_t* r0, const std::uint8_t* r1, const std::uint8_t* r2,
                      const std::uint8_t* r3, double t, std::uint8_t* out, int count);
  // Output column j of a strip (at out + j x outStride) from the strip's columns base[j] ..
  // base[j] + 3 (column c at strip + c x stride) at fraction t[j].
  void (*resampleStrip)(const std::uint8_t* strip, int stride, const std::int32_t* base,
                        const double* t, int columns, std::uint8_t* out, int outStride);
  const char* name;
};

const ResampleKernels& BestResampleKernels();
const ResampleKernels& PortableResampleKernels();

// Transposes rows x columns bytes (row stride srcStride) into columns x rows (stride dstStride).
void TransposeBytes(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst,
                    std::size_t dstStride, int rows, int columns);

}  // namespace kob
