// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The metadata of a picture's head: the input as the head of a JPEG file (its segments, read from
// the bytes and from a file), as an EXIF structure read and carried into a converted picture, and
// wrapped as the APP1 Exif segment of a file. Any input is allowed; what the results promise
// must hold.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_files.h"
#include "picture/exif_metadata.h"
#include "picture/jpeg_segments.h"

namespace {

// The most a TIFF structure can take in one APP1 segment: 65535 - 2 (the length) - 6 ("Exif\0\0").
constexpr std::size_t kMaxTiffBytes = 65527;
constexpr std::size_t kMaxHeadBytes = 4 * 1024 * 1024;  // what a file's head is read to at most

using kob::fuzz::Check;

const std::string& HeadPath() { return kob::fuzz::FuzzFilePath("exif", "head.jpg"); }

bool ValidDate(const kob::ExifDateTime& date) {
  return date.year >= 1900 && date.year <= 2099 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= 31 && date.hour >= 0 && date.hour <= 23 &&
         date.minute >= 0 && date.minute <= 59 && date.second >= 0 && date.second <= 59;
}

// Reads tiff, carries it into a converted picture of either turn, and reads the carried copy.
void ExerciseExif(std::span<const std::uint8_t> tiff) {
  const kob::ExifInfo info = kob::ReadExifInfo(tiff);
  Check(info.orientation >= 1 && info.orientation <= 8);
  Check(!info.dateTaken || ValidDate(*info.dateTaken));
  for (const bool uprighted : {false, true}) {
    const std::vector<std::uint8_t> kept = kob::MakeKeptExif(tiff, 1024, 768, uprighted, uprighted);
    Check(kept.size() <= kMaxTiffBytes);
    if (kept.empty()) continue;
    const kob::ExifInfo carried = kob::ReadExifInfo(kept);
    if (uprighted) Check(carried.orientation == 1);  // the pixels were turned as it said
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  // The input as the head of a file, from the bytes and from a file: both readings agree.
  const std::optional<kob::JpegHeadSegments> segments = kob::ParseJpegHeadSegments(input);
  kob::fuzz::WriteFuzzFile(HeadPath(), data, size);
  if (size <= kMaxHeadBytes) Check(kob::ReadJpegHeadSegments(HeadPath()) == segments);
  if (segments) ExerciseExif(segments->exif);

  // The input as the EXIF structure itself.
  ExerciseExif(input);

  // The input wrapped as a file's APP1 Exif segment, which gives it back whole.
  if (size <= kMaxTiffBytes) {
    const std::size_t length = 2 + 6 + size;
    std::vector<std::uint8_t> head = {0xFF, 0xD8, 0xFF, 0xE1,
                                      static_cast<std::uint8_t>(length >> 8),
                                      static_cast<std::uint8_t>(length & 0xFF)};
    head.insert(head.end(), {'E', 'x', 'i', 'f', 0, 0});
    head.insert(head.end(), input.begin(), input.end());
    head.insert(head.end(), {0xFF, 0xDA});
    const std::optional<kob::JpegHeadSegments> wrapped = kob::ParseJpegHeadSegments(head);
    Check(wrapped && wrapped->exif == std::vector<std::uint8_t>(input.begin(), input.end()));
  }
  return 0;
}
