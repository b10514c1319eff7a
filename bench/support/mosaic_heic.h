// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

#include "platform/user_messages.h"

namespace kob::bench {

// A phone's picture for the benchmarks: the mosaic mirrored out to width x height (see
// MirrorMosaic) encoded as HEIC by libheif's x265 encoder at quality 90, 8 bits, with a thumbnail
// fitting thumbnailBox x thumbnailBox as phones store one (0: none). False (with a line on
// stderr) when the mosaic cannot be read or the file written.
bool WriteMosaicHeic(const std::string& mosaicPath, int width, int height, int thumbnailBox,
                     const std::string& path, UserMessages& messages);

}  // namespace kob::bench
