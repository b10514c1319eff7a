// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/picture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <span>
#include <utility>

#include "picture/heif_reader.h"
#include "picture/jpeg_segments.h"
#include "picture/orientation.h"
#include "platform/picture_files.h"

namespace kob {

namespace {

// The size of a HEIF file's "ftyp" box with a dozen compatible brands, and far more than a JPEG's
// start-of-image marker.
constexpr std::size_t kSniffBytes = 64;

bool IsJpegStart(std::span<const std::uint8_t> head) {
  return head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8;
}

// Up to kSniffBytes of the file's start; empty when it cannot be read (or is no regular file:
// O_NONBLOCK keeps a named pipe from waiting).
std::vector<std::uint8_t> FileStart(const std::string& path) {
  std::vector<std::uint8_t> bytes(kSniffBytes);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  const ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

PictureMetadata JpegMetadata(std::optional<JpegHeadSegments> head) {
  PictureMetadata metadata;
  if (!head) return metadata;  // the decode reports what is wrong with the file
  metadata.segments = std::move(*head);
  if (!metadata.segments.exif.empty()) metadata.exif = ReadExifInfo(metadata.segments.exif);
  if (!metadata.exif.warning.empty()) metadata.warnings.push_back(metadata.exif.warning);
  return metadata;
}

PictureReadResult ReadJpeg(const std::string& path, PictureBuffer& picture,
                           const PictureReadOptions& options, UserMessages& messages,
                           PictureReadInfo* info, PictureMetadata* metadata) {
  const bool wantHead = metadata != nullptr || options.upright;
  PictureMetadata read = wantHead ? JpegMetadata(ReadJpegHeadSegments(path)) : PictureMetadata{};
  const int orientation = options.upright ? read.exif.orientation : 1;
  JpegReadOptions jpeg;
  jpeg.fast = options.fast;
  jpeg.minimumWidth = options.minimumWidth;
  jpeg.minimumHeight = options.minimumHeight;
  jpeg.fullSizeUpToWidth = options.fullSizeUpToWidth;
  jpeg.axesSwapped = SwapsAxes(orientation);
  if (orientation == 1) jpeg.rows = options.rows;
  JpegReadInfo jpegInfo;
  const PictureReadResult result = ReadJpegFile(path, picture, jpeg, messages, &jpegInfo);
  if (info != nullptr) {
    info->storedWidth = jpegInfo.storedWidth;
    info->storedHeight = jpegInfo.storedHeight;
    info->scaleEighths = jpegInfo.scaleEighths;
    info->warnings = jpegInfo.warnings;
    info->problem = std::move(jpegInfo.problem);
  }
  if (metadata != nullptr) *metadata = std::move(read);
  return result;
}

PictureReadResult ReadHeif(const std::string& path, PictureBuffer& picture,
                           const PictureReadOptions& options, UserMessages& messages,
                           PictureReadInfo* info, PictureMetadata* metadata) {
  HeifReadOptions heif;
  if (options.fast) {
    heif.thumbnailMinimumWidth = options.minimumWidth;
    heif.thumbnailMinimumHeight = options.minimumHeight;
  }
  heif.rows = options.rows;  // the decode is upright already
  HeifReadInfo heifInfo;
  const PictureReadResult result = ReadHeifFile(path, picture, heif, messages, &heifInfo, metadata);
  if (info != nullptr) {
    info->storedWidth = heifInfo.storedWidth;
    info->storedHeight = heifInfo.storedHeight;
    info->problem = std::move(heifInfo.problem);
  }
  return result;
}

}  // namespace

PictureFormat SniffPictureFormat(const std::string& path) {
  const std::vector<std::uint8_t> head = FileStart(path);
  if (LooksLikeHeif(head)) return PictureFormat::Heif;
  if (!IsJpegStart(head) && IsHeifFileName(path)) return PictureFormat::Heif;
  return PictureFormat::Jpeg;
}

PictureReadResult ReadPictureFile(const std::string& path, PictureBuffer& picture,
                                  const PictureReadOptions& options, UserMessages& messages,
                                  PictureReadInfo* info, PictureMetadata* metadata) {
  const PictureFormat format = SniffPictureFormat(path);
  if (info != nullptr) {
    *info = PictureReadInfo{};
    info->format = format;
  }
  return format == PictureFormat::Heif ? ReadHeif(path, picture, options, messages, info, metadata)
                                       : ReadJpeg(path, picture, options, messages, info, metadata);
}

std::optional<PictureMetadata> ReadPictureMetadata(const std::string& path) {
  if (SniffPictureFormat(path) == PictureFormat::Heif) return ReadHeifMetadata(path);
  std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(path);
  if (!head) return std::nullopt;
  return JpegMetadata(std::move(head));
}

}  // namespace kob
