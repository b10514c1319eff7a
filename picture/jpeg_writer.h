#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bitmap_header.h"
#include "platform/user_messages.h"

namespace kob {

// Encodes the biWidth x biHeight picture of pixels (blue, green, red, bottom row first) as a
// baseline JFIF file at path with quality (1 to 100) and one comment segment holding exactly the
// bytes of comment, directly after the JFIF header. The file is new: an existing file of that name
// is never replaced. On any failure nothing stays behind, the create message is shown and the
// result is false.
bool WriteJpegFile(const std::string& path, int quality, const BitmapInfoHeader& header,
                   const std::uint8_t* pixels, std::string_view comment, UserMessages& messages);

}  // namespace kob
