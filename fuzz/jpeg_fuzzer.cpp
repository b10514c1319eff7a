// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The JPEG reader on any bytes named as a picture: ReadJpegFile with a small capacity in the
// conversion's full-quality decode and the preview's fast one, at full size and at the reduced
// scales the conversion and the preview ask for. Any result is allowed; what it says must hold.

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_files.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "platform/user_messages.h"

namespace {

using kob::fuzz::kCapacity;
using kob::fuzz::kLadderSourceWidth;
using kob::fuzz::kPreviewHeight;
using kob::fuzz::kPreviewWidth;
using kob::fuzz::Check;
using kob::fuzz::SilentMessages;

const std::string& PicturePath() { return kob::fuzz::FuzzFilePath("jpeg", "picture.jpg"); }

// Reads the file with options and checks what the result promises.
void Read(const kob::JpegReadOptions& options, kob::PictureBuffer& picture) {
  SilentMessages messages;
  kob::JpegReadInfo info;
  const kob::JpegReadResult result =
      kob::ReadJpegFile(PicturePath(), picture, options, messages, &info);
  Check(info.scaleEighths >= 1 && info.scaleEighths <= 8 && info.warnings >= 0);
  kob::fuzz::CheckReadResult(result, picture, messages, kCapacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kob::fuzz::WriteFuzzFile(PicturePath(), data, size);
  kob::PictureBuffer& picture = kob::fuzz::FuzzPicture();

  for (const bool fast : {false, true}) {
    kob::JpegReadOptions full;
    full.fast = fast;
    Read(full, picture);
  }
  kob::JpegReadOptions conversion;  // a picture reduced to the ladder's start
  conversion.minimumLongSide = kLadderSourceWidth;
  Read(conversion, picture);
  kob::JpegReadOptions check;  // a picture only copied
  check.smallestScaleUpToLongSide = size % 2 == 1 ? INT_MAX : kLadderSourceWidth;
  Read(check, picture);
  kob::JpegReadOptions preview;
  preview.fast = true;
  preview.minimumWidth = kPreviewWidth;
  preview.minimumHeight = kPreviewHeight;
  preview.fullSizeUpToWidth = kLadderSourceWidth;
  Read(preview, picture);
  return 0;
}
