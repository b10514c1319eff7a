// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/jpeg_segments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace kob {

namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kTem = 0x01;
constexpr std::uint8_t kRst0 = 0xD0;
constexpr std::uint8_t kRst7 = 0xD7;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;

constexpr std::string_view kExifId{"Exif\0\0", 6};
constexpr std::string_view kXmpId{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kIccId{"ICC_PROFILE\0", 12};
constexpr std::string_view kMpfId{"MPF\0", 4};

// The head is read a chunk at a time. A head holds a few segments of at most 64 KiB each (an ICC
// profile may take about 16 of them), so 4 MiB is far more than any real one, and all a
// hostile file can make the reading cost.
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kMaxHeadBytes = 4 * 1024 * 1024;

bool StartsWith(std::span<const std::uint8_t> payload, std::string_view id) {
  return payload.size() >= id.size() && std::memcmp(payload.data(), id.data(), id.size()) == 0;
}

bool IsStandalone(std::uint8_t marker) {
  return marker == kTem || (marker >= kRst0 && marker <= kRst7);
}

// SOF0 to SOF15 but for DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the markers after the start-of-image marker, going on where the last call stopped when
// more bytes have come, so that a head of many small segments costs one pass. Fill bytes (any
// number of 0xFF) may come before a marker; anything else where a marker should be is damage.
class HeadWalker {
 public:
  explicit HeadWalker(HeadSegmentsWanted wanted) : wanted_(wanted) {}

  // Walks bytes (the same bytes as before, maybe more of them) from where the last walk stopped.
  // Returns how many bytes the head needs at least to go on, or 0 when it ended: at the first
  // scan, the end of the picture, damage, or (for the EXIF alone) the EXIF segment.
  std::size_t Walk(std::span<const std::uint8_t> bytes) {
    while (at_ < bytes.size()) {
      std::size_t at = at_;
      if (bytes[at] != kMarkerPrefix) return 0;
      while (at < bytes.size() && bytes[at] == kMarkerPrefix) ++at;
      if (at == bytes.size()) break;
      const std::uint8_t marker = bytes[at++];
      if (marker == kSos || marker == kEoi || marker == 0x00 || marker == kSoi) return 0;
      if (IsStandalone(marker)) {
        at_ = at;
        continue;
      }
      if (bytes.size() - at < 2) break;
      const std::size_t length = std::size_t{bytes[at]} << 8 | bytes[at + 1];  // counts itself
      if (length < 2) return 0;
      if (bytes.size() - at < length) return at + length;
      Collect(marker, bytes.subspan(at + 2, length - 2), at + 2);
      at_ = at + length;
      if (exifSeen_ && wanted_.endAtExif) return 0;
    }
    return bytes.size() + 1;  // the next marker lies past the bytes
  }

  JpegHeadSegments& segments() { return segments_; }

 private:
  // payload begins at byte `at` of the bytes walked.
  void Collect(std::uint8_t marker, std::span<const std::uint8_t> payload, std::size_t at) {
    if (IsFrameHeader(marker) && !frameSeen_ && payload.size() >= 5) {
      frameSeen_ = true;
      segments_.frameHeight = payload[1] << 8 | payload[2];
      segments_.frameWidth = payload[3] << 8 | payload[4];
    } else if (marker == kApp2 && !mpfSeen_ && StartsWith(payload, kMpfId)) {
      mpfSeen_ = true;
      std::optional<EmbeddedJpeg> preview = FindMpfLargeThumbnail(payload.subspan(kMpfId.size()));
      if (preview) preview->offset += at + kMpfId.size();  // the index counts from its header
      segments_.mpfPreview = preview;
    } else if (marker == kApp1 && !exifSeen_ && StartsWith(payload, kExifId)) {
      exifSeen_ = true;
      segments_.exif.assign(payload.begin() + kExifId.size(), payload.end());
    } else if (marker == kApp1 && wanted_.xmp && segments_.xmp.empty() &&
               StartsWith(payload, kXmpId)) {
      segments_.xmp.assign(payload.begin(), payload.end());
    } else if (marker == kApp2 && wanted_.icc && !segments_.iccOverflow &&
               StartsWith(payload, kIccId)) {
      if (segments_.icc.size() == kMaxIccChunks) {
        segments_.iccOverflow = true;
        segments_.icc.clear();
        return;
      }
      segments_.icc.emplace_back(payload.begin(), payload.end());
    }
  }

  HeadSegmentsWanted wanted_;
  JpegHeadSegments segments_;
  std::size_t at_ = 2;  // after the start-of-image marker
  bool exifSeen_ = false;
  bool frameSeen_ = false;
  bool mpfSeen_ = false;
};

bool IsJpegStart(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == kMarkerPrefix && bytes[1] == kSoi;
}

// A file descriptor closed when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens path if it is a regular file: a named pipe that carries a picture's name would make the
// reading wait for ever, and a folder is no picture.
int OpenRegularFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads from fd to the end of the file or until bytes holds size bytes. false on a read error.
bool ReadUpTo(int fd, std::vector<std::uint8_t>& bytes, std::size_t size, bool& atEnd) {
  std::size_t have = bytes.size();
  bytes.resize(size);
  while (have < size) {
    const ssize_t got = read(fd, bytes.data() + have, size - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) {
      atEnd = true;
      break;
    }
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return true;
}

}  // namespace

std::optional<JpegHeadSegments> ParseJpegHeadSegments(std::span<const std::uint8_t> bytes,
                                                      HeadSegmentsWanted wanted) {
  if (!IsJpegStart(bytes)) return std::nullopt;
  HeadWalker walker(wanted);
  walker.Walk(bytes);
  return std::move(walker.segments());
}

// Reads a chunk, walks it, and reads on only while a segment goes on past what was read.
std::optional<JpegHeadSegments> ReadJpegHeadSegments(const std::string& path,
                                                     HeadSegmentsWanted wanted,
                                                     std::uint64_t offset) {
  const FileDescriptor file(OpenRegularFile(path));
  if (file.get() < 0) return std::nullopt;
  if (offset != 0 && (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
                      lseek(file.get(), static_cast<off_t>(offset), SEEK_SET) < 0)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  bool atEnd = false;
  if (!ReadUpTo(file.get(), bytes, kChunkBytes, atEnd) || !IsJpegStart(bytes)) return std::nullopt;
  HeadWalker walker(wanted);
  std::size_t needed = walker.Walk(bytes);
  while (needed != 0 && !atEnd && bytes.size() < kMaxHeadBytes) {
    const std::size_t next = std::min(kMaxHeadBytes, std::max(needed, bytes.size() + kChunkBytes));
    if (!ReadUpTo(file.get(), bytes, next, atEnd)) return std::nullopt;
    needed = walker.Walk(bytes);
  }
  return std::move(walker.segments());
}

}  // namespace kob
