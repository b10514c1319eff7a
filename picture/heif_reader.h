// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/hevc_decoder.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "picture/picture_metadata.h"
#include "platform/user_messages.h"

namespace kob {

// Whether bytes, the first of a file, begin a HEIF file of a brand libheif reads ("ftyp" with a
// HEIC, HEIF or AVIF brand).
bool LooksLikeHeif(std::span<const std::uint8_t> head);

struct HeifReadOptions {
  // Decode the smallest of the primary image's thumbnails that is at least this large, upright,
  // where it has one (both 0: always the primary image).
  int thumbnailMinimumWidth = 0;
  int thumbnailMinimumHeight = 0;
  // Given the rows as they are stored, where not null.
  DecodedRows* rows = nullptr;
  // HEVC is decoded by FFmpeg's decoder on so many threads (see UseFastHevcDecoder), by
  // libheif's own (libde265) where that one refuses.
  HevcThreads decodingThreads = HevcThreads::One;
};

struct HeifReadInfo {
  std::int32_t storedWidth = 0;  // the image decoded, upright (0 until its size is known)
  std::int32_t storedHeight = 0;
  bool fromThumbnail = false;
  bool fastHevcDecoder = false;  // the image was decoded by FFmpeg's decoder, not libheif's own
  // Why the file could not be read or decoded, in libheif's words; empty when it was.
  std::string problem;
  // OpenFailed: the system's reason (errno), as JpegReadInfo gives it.
  int openError = 0;
};

// The metadata of the HEIF file at path, without decoding any pixel. nullopt when the file cannot
// be opened or read, is no regular file, or is no HEIF file with a primary image.
std::optional<PictureMetadata> ReadHeifMetadata(const std::string& path);

// Decodes the primary image of the HEIF file at path (or a thumbnail, see HeifReadOptions) into
// picture: 8 bits a channel, the container's rotation, mirroring and crop applied, blue, green,
// red, bottom row first. Burst, depth, auxiliary and gain-map images are not looked at.
// An image of more pixels than the picture's capacity is TooLarge before anything is decoded;
// libheif's own limits are set from the capacity too. A file that cannot be opened (OpenFailed)
// or read as HEIF (Damaged: not HEIF, no primary image, a decoder error) shows "画像ファイル【%s】を
// 読み込めませんでした"; the picture keeps its pixels unless some were stored, then it is 0 x 0.
// metadata, when given, is filled from the same reading of the file.
JpegReadResult ReadHeifFile(const std::string& path, PictureBuffer& picture,
                            const HeifReadOptions& options, UserMessages& messages,
                            HeifReadInfo* info = nullptr, PictureMetadata* metadata = nullptr);

}  // namespace kob
