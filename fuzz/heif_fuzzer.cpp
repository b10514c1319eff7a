// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The HEIF reader on any bytes named as a phone's picture: the picture-file entry point's
// metadata reading, the conversion's decode and the preview's (from a thumbnail where one fills
// the pane), with the default MaxPixel. Any result is allowed; what it says must hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/fuzz_files.h"
#include "picture/picture_buffer.h"
#include "picture/picture_file.h"
#include "platform/user_messages.h"

namespace {

using kob::fuzz::kCapacity;
using kob::fuzz::kLadderSourceWidth;
using kob::fuzz::kPreviewHeight;
using kob::fuzz::kPreviewWidth;
using kob::fuzz::Check;
using kob::fuzz::SilentMessages;

const std::string& PicturePath() { return kob::fuzz::FuzzFilePath("heif", "IMG_0001.HEIC"); }

void Read(const kob::PictureReadOptions& options, kob::PictureBuffer& picture) {
  SilentMessages messages;
  kob::PictureReadInfo info;
  kob::PictureMetadata metadata;
  const kob::PictureReadResult result =
      kob::ReadPictureFile(PicturePath(), picture, options, messages, &info, &metadata);
  Check(info.storedWidth >= 0 && info.storedHeight >= 0);
  kob::fuzz::CheckReadResult(result, picture, messages, kCapacity);
  if (info.format == kob::PictureFormat::Heif) Check(metadata.exif.orientation == 1);
  for (const auto& segment : metadata.segments.icc) Check(segment.size() <= 65533);
  Check(metadata.segments.xmp.size() <= 65533);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kob::fuzz::WriteFuzzFile(PicturePath(), data, size);
  kob::PictureBuffer& picture = kob::fuzz::FuzzPicture();
  const std::optional<kob::PictureMetadata> metadata = kob::ReadPictureMetadata(PicturePath());
  if (metadata) Check(metadata->exif.orientation >= 1 && metadata->exif.orientation <= 8);

  kob::PictureReadOptions conversion;
  conversion.minimumWidth = kLadderSourceWidth;
  conversion.upright = true;
  Read(conversion, picture);
  kob::PictureReadOptions preview;
  preview.fast = true;
  preview.minimumWidth = kPreviewWidth;
  preview.minimumHeight = kPreviewHeight;
  preview.fullSizeUpToWidth = kLadderSourceWidth;
  preview.upright = true;
  Read(preview, picture);
  return 0;
}
