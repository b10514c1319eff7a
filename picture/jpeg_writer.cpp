// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/jpeg_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/format_text.h"
#include "picture/jpeg_error_exit.h"
#include "platform/new_file.h"

namespace kob {

namespace {

using jpeg_detail::ErrorManager;


constexpr std::size_t kMaxCommentBytes = 65533;  // a segment's length field counts itself too
constexpr JDIMENSION kRowsPerCall = 16;

// The encoded file in memory. Its first size is a guess that fits a photograph at the usual
// qualities (under 1 byte per pixel), so it grows rarely; malloc and free because libjpeg
// grows it from C code, where nothing may throw.
struct EncodedBytes {
  EncodedBytes() = default;
  EncodedBytes(const EncodedBytes&) = delete;
  EncodedBytes& operator=(const EncodedBytes&) = delete;
  ~EncodedBytes() { std::free(data); }

  JOCTET* data = nullptr;
  std::size_t allocated = 0;
  std::size_t length = 0;
};

struct MemoryDestination {
  jpeg_destination_mgr pub;  // first, so that libjpeg's pointer to it is a pointer to the whole
  EncodedBytes* bytes;
};

void StartOutput(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  destination->pub.next_output_byte = destination->bytes->data;
  destination->pub.free_in_buffer = destination->bytes->allocated;
}

// Called when the buffer is full: doubles it.
boolean GrowOutput(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  EncodedBytes& bytes = *destination->bytes;
  const std::size_t used = bytes.allocated;
  void* grown = std::realloc(bytes.data, used * 2);
  if (grown == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
  bytes.data = static_cast<JOCTET*>(grown);
  bytes.allocated = used * 2;
  destination->pub.next_output_byte = bytes.data + used;
  destination->pub.free_in_buffer = bytes.allocated - used;
  return TRUE;
}

void FinishOutput(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  destination->bytes->length = destination->bytes->allocated - destination->pub.free_in_buffer;
}

// Everything that must survive a jump back into Encode lives here, outside its frame.
struct EncodeJob {
  const std::uint8_t* pixels;
  JDIMENSION width;
  JDIMENSION height;
  int quality;
  const char* comment;
  unsigned commentLength;
  const JpegSegment* segments;  // written after the comment
  std::size_t segmentCount;
  EncodedBytes* output;
  bool encoded;
};

// Hands the rows to the library in place, the top row (memory row height - 1) first.
void WriteRowsInPlace(jpeg_compress_struct& cinfo, const std::uint8_t* pixels) {
  const std::size_t stride = static_cast<std::size_t>(cinfo.image_width) * 3;
  const JDIMENSION height = cinfo.image_height;
  JSAMPROW rows[kRowsPerCall];
  while (cinfo.next_scanline < height) {
    const JDIMENSION first = cinfo.next_scanline;
    const JDIMENSION count = std::min(kRowsPerCall, height - first);
    for (JDIMENSION i = 0; i < count; ++i) {
      // libjpeg only reads the rows; its row type is not const.
      rows[i] = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(height - 1 - first - i) * stride);
    }
    jpeg_write_scanlines(&cinfo, rows, count);
  }
}

// The libjpeg calls. Called below the setjmp: every object here is trivially destructible,
// because a libjpeg error leaves this frame by a jump.
void EncodeSteps(jpeg_compress_struct& cinfo, MemoryDestination& destination, const EncodeJob& job) {
  destination.bytes = job.output;
  destination.pub.init_destination = StartOutput;
  destination.pub.empty_output_buffer = GrowOutput;
  destination.pub.term_destination = FinishOutput;
  cinfo.dest = &destination.pub;
  cinfo.image_width = job.width;
  cinfo.image_height = job.height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;  // the pixel area's order: no byte exchange
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, job.quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Written before the first row, the comment follows the JFIF segment directly.
  jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(job.comment),
                    job.commentLength);
  for (std::size_t i = 0; i < job.segmentCount; ++i) {
    const JpegSegment& segment = job.segments[i];
    jpeg_write_marker(&cinfo, segment.marker, segment.payload.data(),
                      static_cast<unsigned>(segment.payload.size()));
  }
  WriteRowsInPlace(cinfo, job.pixels);
  jpeg_finish_compress(&cinfo);
}

void Encode(EncodeJob* job) {
  jpeg_compress_struct cinfo{};
  ErrorManager errors{};
  MemoryDestination destination{};
  cinfo.err = jpeg_detail::InstallErrorManager(errors);
  job->encoded = false;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_compress(&cinfo);
    EncodeSteps(cinfo, destination, *job);
    job->encoded = true;
  }
  jpeg_destroy_compress(&cinfo);  // the one release, also after a jump
}

bool EncodeToMemory(int quality, const BitmapInfoHeader& header, const std::uint8_t* pixels,
                    std::string_view comment, std::span<const JpegSegment> segments,
                    EncodedBytes& output) {
  if (header.biWidth <= 0 || header.biHeight <= 0 || pixels == nullptr ||
      comment.size() > kMaxCommentBytes) {
    return false;
  }
  for (const JpegSegment& segment : segments) {
    if (segment.payload.size() > kMaxCommentBytes || segment.marker < JPEG_APP0 ||
        segment.marker > JPEG_APP0 + 15) {
      return false;
    }
  }
  const std::size_t pixelCount =
      static_cast<std::size_t>(header.biWidth) * static_cast<std::size_t>(header.biHeight);
  output.allocated = pixelCount + 16384;
  output.data = static_cast<JOCTET*>(std::malloc(output.allocated));
  if (output.data == nullptr) return false;
  EncodeJob job{};
  job.pixels = pixels;
  job.width = static_cast<JDIMENSION>(header.biWidth);
  job.height = static_cast<JDIMENSION>(header.biHeight);
  job.quality = quality;
  job.comment = comment.data();
  job.commentLength = static_cast<unsigned>(comment.size());
  job.segments = segments.data();
  job.segmentCount = segments.size();
  job.output = &output;
  Encode(&job);
  return job.encoded;
}

}  // namespace

bool WriteJpegFile(const std::string& path, int quality, const BitmapInfoHeader& header,
                   const std::uint8_t* pixels, std::string_view comment, UserMessages& messages) {
  return WriteJpegFile(path, quality, header, pixels, comment, {}, messages);
}

bool WriteJpegFile(const std::string& path, int quality, const BitmapInfoHeader& header,
                   const std::uint8_t* pixels, std::string_view comment,
                   std::span<const JpegSegment> segments, UserMessages& messages) {
  EncodedBytes encoded;
  const bool written =
      EncodeToMemory(quality, header, pixels, comment, segments, encoded) &&
      WriteNewFile(path, std::span<const std::uint8_t>(encoded.data, encoded.length)) ==
          NewFileResult::Written;
  if (!written) ShowFormattedMessage(messages, kCreateFileMessage, path.c_str());
  return written;
}

}  // namespace kob
