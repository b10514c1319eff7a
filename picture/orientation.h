// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include "picture/picture_buffer.h"

namespace kob {

// True for the EXIF orientations 5 to 8, whose upright picture is the stored one turned a quarter:
// its width is the stored height.
bool SwapsAxes(int orientation);

// Turns and mirrors picture as the EXIF orientation (1 to 8) says, so that it is upright: row 0 of
// the stored picture is the top as 1, the right column as 6 ("rotate 90 degrees clockwise to
// show"), the bottom as 3, the left column as 8; 2, 4, 5 and 7 are those mirrored. Orientation 1 or
// any value outside 2 .. 8 leaves it alone. Orientations 5 to 8 go through work's pixel area,
// which must hold the picture (false, picture left alone, when it does not). The header is set to
// the upright size.
bool TurnUpright(PictureBuffer& picture, int orientation, PictureBuffer& work);

}  // namespace kob
