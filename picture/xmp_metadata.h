// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kob {

struct KeptXmp {
  // The APP1 payload ("http://ns.adobe.com/xap/1.0/\0" and the packet); empty when none is kept.
  std::vector<std::uint8_t> payload;
  std::string problem;  // why the packet is not kept; empty when it is or there was none
};

// The XMP packet to carry in a re-encoded picture of width x height pixels, from the source's
// APP1 XMP payload: tiff:Orientation set to 1 when uprighted, exif:PixelXDimension and
// PixelYDimension set to the new size (each only where the packet has it), the pointer to an
// extended packet (xmpNote:HasExtendedXMP) removed, as the extension is not carried, and
// without keepLocation every property that says where the picture was taken (exif:GPS*,
// photoshop:City, State and Country, Iptc4xmpCore:Location, Iptc4xmpExt:LocationShown and
// LocationCreated). A packet that needs none of this is kept as it is. A packet the library
// cannot read, or one too large for its segment once written, is left out. Safe to call from
// several threads at once.
KeptXmp MakeKeptXmp(std::span<const std::uint8_t> payload, int width, int height, bool uprighted,
                    bool keepLocation);

}  // namespace kob
