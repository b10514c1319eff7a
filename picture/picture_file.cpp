// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/picture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <span>
#include <utility>

#include "picture/embedded_preview.h"
#include "picture/heif_reader.h"
#include "picture/jpeg_segments.h"
#include "picture/metadata_log.h"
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
  // The buffer shrinks to the bytes really read, so a 10-byte file gives 10 bytes and not 10
  // followed by 54 zeros that a signature test could take for content.
  std::vector<std::uint8_t> bytes(kSniffBytes);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  const ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  // A failed read gives -1 and an empty file 0. Both end as an empty vector, the same result as a
  // failed open, and the cast never sees a negative count.
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// What JpegReadInfo and PictureReadInfo both hold, either way round.
template <typename From, typename To>
void CopySharedReadInfo(const From& from, To& to) {
  // ReadJpeg copies from the JPEG reader's info and AsJpegReadInfo copies back, so a field added
  // here must exist under the same name in both types. The format and fastHevcDecoder are not
  // shared and keep the value the target already has.
  to.storedWidth = from.storedWidth;
  to.storedHeight = from.storedHeight;
  to.scaleEighths = from.scaleEighths;
  to.warnings = from.warnings;
  to.problem = from.problem;
  to.openError = from.openError;
}

// The head is taken by value so that its segments can be moved out. The EXIF is then read from
// metadata.segments, since *head has been moved from by that time.
PictureMetadata JpegMetadata(std::optional<JpegHeadSegments> head) {
  PictureMetadata metadata;
  if (!head) return metadata;  // the decode reports what is wrong with the file
  metadata.segments = std::move(*head);
  if (!metadata.segments.exif.empty()) metadata.exif = ReadExifInfo(metadata.segments.exif);
  return metadata;
}

PictureReadResult ReadJpeg(const std::string& path, PictureBuffer& picture,
                           const PictureReadOptions& options, UserMessages& messages,
                           PictureReadInfo* info, PictureMetadata* metadata) {
  // The head is read once here and serves the orientation, the embedded preview and the metadata.
  // A plain decode that wants none of these skips the extra reading.
  const bool wantHead = metadata != nullptr || options.upright || options.embeddedPreview;
  std::optional<JpegHeadSegments> head;
  if (wantHead) head = ReadJpegHeadSegments(path, options.segments);
  ExifInfo exif;
  // A head read only for the embedded preview does not have its EXIF parsed, so exif then keeps
  // its default values.
  if ((metadata != nullptr || options.upright) && head && !head->exif.empty()) {
    exif = ReadExifInfo(head->exif);
  }
  // Without upright the bounds apply to the picture as stored, so the axes are not swapped, even
  // when the metadata handed back names a turn.
  const int orientation = options.upright ? exif.orientation : 1;
  JpegReadOptions jpeg;
  jpeg.fast = options.fast;
  jpeg.minimumWidth = options.minimumWidth;
  jpeg.minimumHeight = options.minimumHeight;
  jpeg.minimumLongSide = options.minimumLongSide;
  jpeg.smallestScaleUpToLongSide = options.smallestScaleUpToLongSide;
  jpeg.fullSizeUpToWidth = options.fullSizeUpToWidth;
  jpeg.axesSwapped = SwapsAxes(orientation);
  jpeg.rows = options.rows;
  // This passes the orientation in the EXIF, not the local one that is forced to 1 without
  // upright. It runs before both ways of decoding, so the caller hears it whichever one supplies
  // the pixels.
  if (options.beforeDecode) options.beforeDecode(exif.orientation);
  JpegReadInfo jpegInfo;
  PictureReadResult result = PictureReadResult::Loaded;
  // The file's main picture is decoded only when no embedded preview was wanted, there is no head,
  // or reading the preview failed. When the preview succeeds, the result stays Loaded and jpegInfo
  // stays as constructed, so info then carries no stored size from this decode.
  if (!(options.embeddedPreview && head &&
        ReadEmbeddedPreview(path, *head, picture, jpeg, messages))) {
    result = ReadJpegFile(path, picture, jpeg, messages, &jpegInfo);
  }
  if (info != nullptr) CopySharedReadInfo(jpegInfo, *info);
  if (metadata != nullptr) {
    *metadata = PictureMetadata{};
    // The segments are moved out only now because ReadEmbeddedPreview above still needs the head.
    // The fresh PictureMetadata drops whatever an earlier picture left in the caller's object.
    if (head) metadata->segments = std::move(*head);
    metadata->exif = exif;
  }
  return result;
}

PictureReadResult ReadHeif(const std::string& path, PictureBuffer& picture,
                           const PictureReadOptions& options, UserMessages& messages,
                           PictureReadInfo* info, PictureMetadata* metadata) {
  HeifReadOptions heif;
  // Only a fast read passes the minimum size on. Otherwise the thumbnail fields keep their
  // defaults, and the other size limits in options are not used for a HEIF at all.
  if (options.fast) {
    heif.thumbnailMinimumWidth = options.minimumWidth;
    heif.thumbnailMinimumHeight = options.minimumHeight;
    heif.decodingThreads = HevcThreads::Two;  // the one picture the user waits for
  }
  heif.rows = options.rows;  // the decode is upright already
  if (options.beforeDecode) options.beforeDecode(1);
  HeifReadInfo heifInfo;
  const PictureReadResult result = ReadHeifFile(path, picture, heif, messages, &heifInfo, metadata);
  if (info != nullptr) {
    // The scale and the warning count are not set here, so they keep the 8 and 0 that
    // ReadPictureFile put in when it reset info.
    info->storedWidth = heifInfo.storedWidth;
    info->storedHeight = heifInfo.storedHeight;
    info->problem = std::move(heifInfo.problem);
    info->openError = heifInfo.openError;
    info->fastHevcDecoder = heifInfo.fastHevcDecoder;
  }
  return result;
}

}  // namespace

JpegReadInfo AsJpegReadInfo(const PictureReadInfo& info) {
  JpegReadInfo jpeg;
  CopySharedReadInfo(info, jpeg);
  return jpeg;
}

PictureFormat SniffPictureFormat(const std::string& path) {
  const std::vector<std::uint8_t> head = FileStart(path);
  // The bytes decide first, and the name counts only when they match neither format. A JPEG named
  // a.heic stays a JPEG, while an unreadable a.heic has an empty head and goes to the HEIF reader.
  if (LooksLikeHeif(head)) return PictureFormat::Heif;
  if (!IsJpegStart(head) && IsHeifFileName(path)) return PictureFormat::Heif;
  return PictureFormat::Jpeg;
}

PictureReadResult ReadPictureFile(const std::string& path, PictureBuffer& picture,
                                  const PictureReadOptions& options, UserMessages& messages,
                                  PictureReadInfo* info, PictureMetadata* metadata) {
  const PictureFormat format = SniffPictureFormat(path);
  // The reset comes before the readers because they fill in only some of the fields. The format is
  // set here since neither of them writes it.
  if (info != nullptr) {
    *info = PictureReadInfo{};
    info->format = format;
  }
  // This is constructed before the readers run and asked for its lines after them, without being
  // passed to either, so it must stay ahead of the calls.
  const MetadataWarnings warnings;
  const PictureReadResult result =
      format == PictureFormat::Heif ? ReadHeif(path, picture, options, messages, info, metadata)
                                    : ReadJpeg(path, picture, options, messages, info, metadata);
  // The warnings go in last: ReadJpeg assigns a whole new PictureMetadata and would wipe lines
  // stored earlier.
  if (metadata != nullptr) metadata->warnings = warnings.lines();
  return result;
}

std::optional<PictureMetadata> ReadPictureMetadata(const std::string& path,
                                                   HeadSegmentsWanted wanted) {
  const MetadataWarnings warnings;
  std::optional<PictureMetadata> metadata;
  if (SniffPictureFormat(path) == PictureFormat::Heif) {
    metadata = ReadHeifMetadata(path);
  } else if (std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(path, wanted)) {
    // The head is known to be present here, so a JPEG without EXIF still gives metadata, with a
    // default exif. Only a failed head reading leaves the result nullopt, and its warnings are
    // then dropped.
    metadata = JpegMetadata(std::move(head));
  }
  if (metadata) metadata->warnings = warnings.lines();
  return metadata;
}

}  // namespace kob
