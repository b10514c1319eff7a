// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/nclx_profile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <lcms2.h>

namespace kob {

namespace {

// Turns an nclx colour description into the bytes of an ICC profile with LittleCMS.
// MakeIccProfileForNclx() leaves early for sRGB, gets the tone curve from CurveFor(), tests the
// chromaticities with Usable(), then builds and serialises the profile. An empty result means
// either that none is needed or that none could be made; IsSrgbNclx() tells the two apart.
constexpr int kPrimariesBt709 = 1;
constexpr int kUnspecified = 2;
constexpr int kTransferSrgb = 13;

struct ToneCurveParameters {
  int type;  // LittleCMS's parametric type: 1 a pure power, 4 IEC 61966's with a linear toe
  double values[5];
};

// The transfer as an ICC curve, or false where none gives it.
bool CurveFor(int transfer, ToneCurveParameters& curve) {
  switch (transfer) {
    case kUnspecified:
    case kTransferSrgb:
      // Order: exponent, scale, offset, slope of the toe, and the encoded value where the toe
      // ends. At 0.04045 both branches give about 0.0031, so the curve has no visible step.
      curve = {4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}};
      return true;
    case 1:   // BT.709
    case 6:   // BT.601
    case 14:  // BT.2020, 10 bits
    case 15:  // BT.2020, 12 bits
      curve = {4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081}};
      return true;
    case 4:
      curve = {1, {2.2, 0, 0, 0, 0}};
      return true;
    case 5:
      curve = {1, {2.8, 0, 0, 0, 0}};
      return true;
    case 8:
      curve = {1, {1.0, 0, 0, 0, 0}};
      return true;
    default:
      return false;
  }
}

// y must be above 0 because converting xyY to XYZ divides by it, and x + y above 1 would make z
// negative. Unfilled zeros fail here as well.
bool Usable(float x, float y) { return std::isfinite(x) && std::isfinite(y) && x > 0 && y > 0 && x + y <= 1; }

struct ProfileDeleter {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};

}  // namespace

bool IsSrgbNclx(const NclxColour& colour) {
  return (colour.primaries == kPrimariesBt709 || colour.primaries == kUnspecified) &&
         (colour.transfer == kTransferSrgb || colour.transfer == kUnspecified);
}

std::vector<std::uint8_t> MakeIccProfileForNclx(const NclxColour& colour) {
  if (IsSrgbNclx(colour)) return {};
  ToneCurveParameters curve{};
  if (!CurveFor(colour.transfer, curve)) return {};
  NclxColour chromaticities = colour;
  // Only a transfer other than sRGB's gets this far with unspecified primaries: transfer 8, for
  // example, gives a linear profile with these primaries and white.
  if (colour.primaries == kUnspecified) {  // sRGB's, which libheif leaves unfilled
    chromaticities = {kPrimariesBt709, colour.transfer, 0.64f, 0.33f, 0.30f, 0.60f,
                      0.15f, 0.06f, 0.3127f, 0.3290f};
  }
  const NclxColour& c = chromaticities;
  if (!Usable(c.redX, c.redY) || !Usable(c.greenX, c.greenY) || !Usable(c.blueX, c.blueY) ||
      !Usable(c.whiteX, c.whiteY)) {
    return {};
  }
  const cmsCIExyY white{c.whiteX, c.whiteY, 1.0};
  const cmsCIExyYTRIPLE primaries{{c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0},
                                  {c.blueX, c.blueY, 1.0}};
  cmsToneCurve* tone = cmsBuildParametricToneCurve(nullptr, curve.type, curve.values);
  if (tone == nullptr) return {};
  cmsToneCurve* curves[3] = {tone, tone, tone};
  const std::unique_ptr<void, ProfileDeleter> profile(cmsCreateRGBProfile(&white, &primaries, curves));
  // The profile holds its own copy of the curve, so the one tone behind all three channels is
  // freed once, before the test for failure.
  cmsFreeToneCurve(tone);
  if (!profile) return {};
  // The description is optional: if its allocation fails, the profile is still returned.
  if (cmsMLU* description = cmsMLUalloc(nullptr, 1)) {
    cmsMLUsetASCII(description, "en", "US", "RGB from the picture's nclx colour description");
    cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
  }
  cmsUInt32Number size = 0;
  // The first call, without a buffer, only asks for the size; the second fills the vector and may
  // correct size, hence the resize.
  if (!cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

}  // namespace kob
