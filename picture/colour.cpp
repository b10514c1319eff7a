// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/colour.h"

#include <cmath>
#include <cstddef>

#include "picture/gamma_kernels.h"
#include "picture/saturation_run.h"

namespace kob {

namespace {

// Gamma and saturation corrections, made in place on pixels of three bytes. Gamma is a table
// lookup per byte, with the tables computed beforehand from the three gammas; saturation takes
// each pixel to hue, saturation and value and back. The picture-wide functions leave a picture
// without pixels or with a non-positive size untouched, and otherwise pass its whole pixel area on
// as one run.
constexpr double kLevel = 0.00392156862745098;  // 1 / 255 as the nearest double

// value must lie in 0 .. 1 to fit a byte; the fraction is dropped, so 0.5 gives 127.
std::uint8_t Truncate255(double value) { return static_cast<std::uint8_t>(value * 255.0); }

}  // namespace

GammaTables BuildGammaTables(double gammaRed, double gammaGreen, double gammaBlue) {
  const double exponentRed = 1.0 / gammaRed;
  const double exponentGreen = 1.0 / gammaGreen;
  const double exponentBlue = 1.0 / gammaBlue;
  GammaTables tables;
  tables.red[0] = 0;
  tables.green[0] = 0;
  tables.blue[0] = 0;
  // With gamma 2, entry 64 is sqrt(0.251) x 255 = 127.75, stored as 127.
  for (int i = 1; i < 256; ++i) {
    const double x = i * kLevel;
    tables.red[i] = Truncate255(std::pow(x, exponentRed));
    tables.green[i] = Truncate255(std::pow(x, exponentGreen));
    tables.blue[i] = Truncate255(std::pow(x, exponentBlue));
  }
  return tables;
}

void ApplyGammaToPicture(PictureBuffer& picture, const GammaTables& tables) {
  if (picture.pixels() == nullptr || picture.width() <= 0 || picture.height() <= 0) return;
  // Widened before multiplying, so that the product cannot overflow int.
  const std::size_t count =
      static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
  BestGammaKernels().apply(picture.pixels(), count * 3, tables);
}

void AdjustSaturation(std::uint8_t& c1, std::uint8_t& c2, std::uint8_t& c3, double s) {
  const double a = c1 * kLevel;
  const double b = c2 * kLevel;
  const double c = c3 * kLevel;
  const double m = (b < c) ? c : b;
  const double v = (a < m) ? m : a;
  const double m2 = (b <= c) ? b : c;
  const double mn = (a <= m2) ? a : m2;
  const double delta = v - mn;
  const double saturation = (v > 0.0) ? delta / v : 0.0;
  // Greys and black leave here, since delta may be 0 and is the divisor below.
  if (saturation == 0.0) {
    c1 = c2 = c3 = Truncate255(v);
    return;
  }
  const double da = (v - a) / delta;
  const double db = (v - b) / delta;
  const double dc = (v - c) / delta;
  // Exact comparisons in the order a, b, c: on a tie the first channel decides the hue.
  double hue;
  if (v == a) {
    hue = dc - db;
  } else if (v == b) {
    hue = da - dc + 2.0;
  } else {
    hue = db - da + 4.0;
  }
  double scaled = s * saturation;
  // Above 1, p would turn negative and no longer fit a byte.
  if (scaled > 1.0) scaled = 1.0;
  // Negative only when a is largest and b < c: -1 .. 0 becomes sector 5.
  if (hue < 0.0) hue = hue + 6.0;
  const int sector = static_cast<int>(hue);
  const double f = hue - sector;
  // For (200, 100, 50) and s = 0.5, saturation 0.75 becomes 0.375 and hue is 1/3: sector 0, about
  // (200, 150, 125) before truncation.
  const double p = (1.0 - scaled) * v;
  const double q = (1.0 - scaled * f) * v;
  const double t = (1.0 - scaled * (1.0 - f)) * v;
  switch (sector) {
    case 0:
      c1 = Truncate255(v);
      c2 = Truncate255(t);
      c3 = Truncate255(p);
      break;
    case 1:
      c1 = Truncate255(q);
      c2 = Truncate255(v);
      c3 = Truncate255(p);
      break;
    case 2:
      c1 = Truncate255(p);
      c2 = Truncate255(v);
      c3 = Truncate255(t);
      break;
    case 3:
      c1 = Truncate255(p);
      c2 = Truncate255(q);
      c3 = Truncate255(v);
      break;
    case 4:
      c1 = Truncate255(t);
      c2 = Truncate255(p);
      c3 = Truncate255(v);
      break;
    default:  // 5, the last sector
      c1 = Truncate255(v);
      c2 = Truncate255(p);
      c3 = Truncate255(q);
      break;
  }
}

void ApplySaturationToPicture(PictureBuffer& picture, double s) {
  if (picture.pixels() == nullptr || picture.width() <= 0 || picture.height() <= 0) return;
  const std::size_t count =
      static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
  // Takes a count of pixels, where the gamma kernel takes bytes.
  AdjustSaturationRun(picture.pixels(), count, s);
}

}  // namespace kob
