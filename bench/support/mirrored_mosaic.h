// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>
#include <string_view>

#include "picture/picture_buffer.h"
#include "platform/user_messages.h"

namespace kob::bench {

// The 4000 x 3000 mosaic at mosaicPath mirrored at its right and bottom edges out to width x
// height (each at most twice the mosaic's), so that every pixel carries a photograph's detail,
// into large (allocated to fit). False (with a line on stderr) when the mosaic cannot be read.
bool MirrorMosaic(const std::string& mosaicPath, int width, int height, PictureBuffer& large,
                  UserMessages& messages);

// A camera's large picture for the benchmarks: MirrorMosaic's picture written as a new file at
// path at quality 90, 4:2:0, with comment. False (with a line on stderr) when the mosaic cannot be
// read or the file written.
bool WriteMirroredMosaic(const std::string& mosaicPath, int width, int height,
                         const std::string& path, std::string_view comment,
                         UserMessages& messages);

}  // namespace kob::bench
