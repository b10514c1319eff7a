#pragma once

#include <string>

#include "picture/picture_buffer.h"
#include "platform/user_messages.h"

namespace kob {

enum class JpegReadResult {
  Loaded,      // header and the first width x height x 3 bytes of the pixels replaced
  OpenFailed,  // the file cannot be opened; message shown; picture unchanged
  TooLarge,    // more pixels than the capacity; nothing shown; picture unchanged
  Damaged,     // not JPEG data, damaged, unsupported or hostile; message shown. Found before any
               // pixel was stored: picture unchanged; found later: the picture is empty (0 x 0)
};

// Decodes the JPEG file at path into picture: blue, green, red, bottom row first. fast selects
// the preview's decode (fast IDCT, plain upsampling, no block smoothing); otherwise full quality.
// Greyscale is stored as three equal channels; Adobe CMYK and YCCK are converted.
// The wait pointer is shown while it works.
JpegReadResult ReadJpegFile(const std::string& path, PictureBuffer& picture, bool fast,
                            UserMessages& messages);

}  // namespace kob
