// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/jpeg_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include <jpeglib.h>

#include "platform/format_text.h"
#include "picture/jpeg_error_exit.h"

namespace kob {

namespace {

using jpeg_detail::ErrorManager;

constexpr char kReadMessage[] = "JPEGファイル【%s】を読み込めませんでした";

// libjpeg-turbo's own tools refuse progressive files with more scans than this: each scan costs
// a pass over the whole coefficient buffer, so thousands of tiny scans would stall the program.
constexpr int kMaxScans = 500;

// The work of a multi-scan file, counted in visits of coefficient blocks: each scan decodes every
// block of the components it holds (a scan of one component of three visits about a third of
// the picture's blocks, however few coefficients it carries). libjpeg's own progressive script
// makes 10 scans worth about 5 passes over all the blocks, and cameras write at most about a
// dozen scans: three times a dozen whole passes refuses no real picture, and stops a file of
// hundreds of empty scans after a few times the work of a real one.
constexpr std::uint64_t kMaxPassesOverTheBlocks = 3 * 12;

// The library's memory for one picture, as it needs it for the size in the file (the capacity
// only bounds the decoded size; libjpeg-turbo applies max_memory_to_use to its full-picture
// buffers, counting what it already holds). A multi-scan file keeps every coefficient block:
// 64 coefficients of 2 bytes. Before it sizes that buffer the library holds its tables (about
// 45 KB) and strips of rows as wide as the picture: measured with 2.1.5 at most 33 bytes a
// column per component, for the widest sampling factors and every scale.
constexpr std::int64_t kBlockBytes = 64 * 2;
constexpr std::int64_t kLibraryTableBytes = 1 << 20;
constexpr std::int64_t kStripBytesPerColumnPerComponent = 64;

constexpr JDIMENSION kRowsPerCall = 16;
constexpr std::size_t kFileBufferBytes = 64 * 1024;

enum class Conversion {
  None,          // the library delivers blue, green, red
  Cmyk,          // four components, plain values
  InvertedCmyk,  // four components as Adobe writes them: 255 is no ink
};

// What the progress monitor counts. The library calls the monitor with the decompressor only,
// so the count travels as the progress manager's extension.
struct ScanWork {
  jpeg_progress_mgr progress;  // first: the library's pointer to it is a pointer to the whole
  int countedScan;             // the last scan whose blocks are counted
  std::uint64_t blockVisits;   // of the scans counted so far
  std::uint64_t blockVisitLimit;
};

// Everything that must survive a jump back into Decode lives here, outside its frame.
struct DecodeJob {
  ScanWork work;
  std::uint8_t* pixels;
  std::uint64_t capacity;  // pixels
  JpegReadOptions options;
  JpegReadResult result;
  bool headerRead;  // info holds what the header said
  JpegReadInfo info;
  bool pixelsTouched;  // the pixel area no longer holds the previous picture
  JDIMENSION width;
  JDIMENSION height;
};

// The blocks a picture's full buffers hold, each component padded to whole MCUs as the library
// pads it: also the blocks one pass over the whole picture visits.
std::uint64_t PictureBlocks(const jpeg_decompress_struct& cinfo) {
  std::uint64_t blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& component = cinfo.comp_info[i];
    const std::uint64_t columns =
        (component.width_in_blocks + component.h_samp_factor - 1) / component.h_samp_factor *
        component.h_samp_factor;
    const std::uint64_t rows = (component.height_in_blocks + component.v_samp_factor - 1) /
                               component.v_samp_factor * component.v_samp_factor;
    blocks += columns * rows;
  }
  return blocks;
}

// The bound of the library's memory for the picture whose header has been read, in bytes.
long LibraryMemoryBound(const jpeg_decompress_struct& cinfo) {
  const std::int64_t coefficients = static_cast<std::int64_t>(PictureBlocks(cinfo)) * kBlockBytes;
  const std::int64_t strips = kStripBytesPerColumnPerComponent * cinfo.num_components *
                              static_cast<std::int64_t>(cinfo.image_width);
  return static_cast<long>(kLibraryTableBytes + strips + coefficients);
}

// Called by the library before each step of its input (an MCU row, or the markers up to the next
// scan) and of its output. A scan is counted at its first call, once the library has read its
// header and before it decodes any of its blocks.
void LimitScanWork(j_common_ptr common) {
  if (!common->is_decompressor) return;
  const j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(common);
  if (cinfo->input_scan_number > kMaxScans) {
    char text[64];
    std::snprintf(text, sizeof text, "JPEG file refused: more than %d scans", kMaxScans);
    jpeg_detail::NoteMessage(common, text);
    jpeg_detail::JumpBack(common);
  }
  ScanWork& work = *reinterpret_cast<ScanWork*>(cinfo->progress);
  if (cinfo->input_scan_number == work.countedScan) return;
  work.countedScan = cinfo->input_scan_number;
  // Every MCU of the scan: all of one component's blocks, or the interleaved MCUs of several.
  work.blockVisits += static_cast<std::uint64_t>(cinfo->MCUs_per_row) * cinfo->MCU_rows_in_scan *
                      static_cast<std::uint64_t>(cinfo->blocks_in_MCU);
  if (work.blockVisits > work.blockVisitLimit) {
    char text[80];
    std::snprintf(text, sizeof text, "JPEG file refused: its scans decode the picture more than %d times",
                  static_cast<int>(kMaxPassesOverTheBlocks));
    jpeg_detail::NoteMessage(common, text);
    jpeg_detail::JumpBack(common);
  }
}

std::uint8_t Ink(unsigned value, unsigned black) {
  return static_cast<std::uint8_t>((value * black + 127) / 255);
}

void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, JDIMENSION width, bool inverted) {
  const unsigned flip = inverted ? 0 : 255;  // plain ink values count from 0 = no ink
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const unsigned black = cmyk[3] ^ flip;
    bgr[0] = Ink(cmyk[2] ^ flip, black);  // yellow takes away blue
    bgr[1] = Ink(cmyk[1] ^ flip, black);  // magenta takes away green
    bgr[2] = Ink(cmyk[0] ^ flip, black);  // cyan takes away red
  }
}

// Memory row of picture row y counted from the top: the rows are stored bottom-up.
std::uint8_t* MemoryRow(std::uint8_t* pixels, JDIMENSION height, JDIMENSION y, std::size_t stride) {
  return pixels + static_cast<std::size_t>(height - 1 - y) * stride;
}

// Reads the rows straight into their places in the pixel area, handing each piece of
// kRowsPerCall rows to sink, where not null, once all of it is there.
bool ReadRowsInPlace(jpeg_decompress_struct& cinfo, std::uint8_t* pixels, DecodedRows* sink) {
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
  const JDIMENSION height = cinfo.output_height;
  JSAMPROW rows[kRowsPerCall];
  while (cinfo.output_scanline < height) {
    const JDIMENSION first = cinfo.output_scanline;
    const JDIMENSION count = std::min(kRowsPerCall, height - first);
    const auto lowest = static_cast<std::int32_t>(height - first - count);  // its memory row
    std::uint8_t* piece =
        sink != nullptr ? sink->PieceRows(lowest, static_cast<std::int32_t>(count)) : nullptr;
    for (JDIMENSION i = 0; i < count; ++i) {
      rows[i] = piece != nullptr ? piece + (count - 1 - i) * stride
                                 : MemoryRow(pixels, height, first + i, stride);
    }
    for (JDIMENSION got = 0; got < count;) {
      const JDIMENSION read = jpeg_read_scanlines(&cinfo, rows + got, count - got);
      if (read == 0) return false;
      got += read;
    }
    if (sink != nullptr) sink->Take(rows[count - 1], lowest, static_cast<std::int32_t>(count));
  }
  return true;
}

// Four-component rows take more room than their places: they go through a strip of the
// library's image pool.
bool ReadCmykRows(jpeg_decompress_struct& cinfo, std::uint8_t* pixels, bool inverted) {
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
  const JDIMENSION height = cinfo.output_height;
  JSAMPARRAY strip = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                JPOOL_IMAGE, cinfo.output_width * 4, kRowsPerCall);
  while (cinfo.output_scanline < height) {
    const JDIMENSION first = cinfo.output_scanline;
    const JDIMENSION count = std::min(kRowsPerCall, height - first);
    const JDIMENSION got = jpeg_read_scanlines(&cinfo, strip, count);
    if (got == 0) return false;
    for (JDIMENSION i = 0; i < got; ++i) {
      CmykRowToBgr(strip[i], MemoryRow(pixels, height, first + i, stride), cinfo.output_width,
                   inverted);
    }
  }
  return true;
}

bool ChooseOutput(jpeg_decompress_struct& cinfo, Conversion& conversion) {
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:  // the library repeats the grey level in all three channels
    case JCS_YCbCr:
    case JCS_RGB:
      cinfo.out_color_space = JCS_EXT_BGR;
      conversion = Conversion::None;
      return true;
    case JCS_CMYK:
    case JCS_YCCK:  // the library turns YCCK into CMYK
      cinfo.out_color_space = JCS_CMYK;
      conversion = cinfo.saw_Adobe_marker ? Conversion::InvertedCmyk : Conversion::Cmyk;
      return true;
    default:
      return false;
  }
}

// The scale M / 8 to decode at: 1 for a picture within smallestScaleUpToLongSide, else the
// smallest M whose size, as the library computes it, meets the bounds; 8 without bounds, for a
// picture within fullSizeUpToWidth, or when no smaller scale meets them. Leaves the library's
// scale set to it.
int ChooseScale(jpeg_decompress_struct& cinfo, const JpegReadOptions& options) {
  // The bounds on the decoded width and height: turned a quarter, the width becomes the height.
  const JDIMENSION minimumWidth = static_cast<JDIMENSION>(
      std::max(options.axesSwapped ? options.minimumHeight : options.minimumWidth, 0));
  const JDIMENSION minimumHeight = static_cast<JDIMENSION>(
      std::max(options.axesSwapped ? options.minimumWidth : options.minimumHeight, 0));
  const JDIMENSION minimumLongSide = static_cast<JDIMENSION>(std::max(options.minimumLongSide, 0));
  const JDIMENSION storedLongSide = std::max(cinfo.image_width, cinfo.image_height);
  if (options.smallestScaleUpToLongSide > 0 &&
      storedLongSide <= static_cast<JDIMENSION>(options.smallestScaleUpToLongSide)) {
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    return 1;
  }
  const bool fullSize = options.fullSizeUpToWidth > 0 &&
                        cinfo.image_width <= static_cast<JDIMENSION>(options.fullSizeUpToWidth);
  if ((minimumWidth > 0 || minimumHeight > 0 || minimumLongSide > 0) && !fullSize) {
    for (int eighths = 1; eighths < 8; ++eighths) {
      cinfo.scale_num = static_cast<unsigned>(eighths);
      cinfo.scale_denom = 8;
      jpeg_calc_output_dimensions(&cinfo);
      if (cinfo.output_width >= minimumWidth && cinfo.output_height >= minimumHeight &&
          std::max(cinfo.output_width, cinfo.output_height) >= minimumLongSide) {
        return eighths;
      }
    }
  }
  // The full size with the library's own default scale, so that it is exactly today's decode.
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1;
  return 8;
}

// The libjpeg calls. Called below the setjmp: every object here is trivially destructible,
// because a libjpeg error leaves this frame by a jump.
JpegReadResult DecodeSteps(jpeg_decompress_struct& cinfo, std::FILE* file, DecodeJob& job) {
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  job.info.storedWidth = static_cast<std::int32_t>(cinfo.image_width);
  job.info.storedHeight = static_cast<std::int32_t>(cinfo.image_height);
  job.headerRead = true;
  Conversion conversion = Conversion::None;
  if (!ChooseOutput(cinfo, conversion)) {
    jpeg_detail::NoteMessage(reinterpret_cast<j_common_ptr>(&cinfo),
                             "JPEG file refused: unsupported colour space");
    return JpegReadResult::Damaged;
  }
  if (job.options.fast) {
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    cinfo.dither_mode = JDITHER_NONE;
  }
  job.info.scaleEighths = ChooseScale(cinfo, job.options);
  // The size test comes before jpeg_start_decompress, which reads every scan of a progressive
  // file: a picture that will be refused costs nothing. Each stored pixel is 3 bytes, so the
  // byte test (stride x height against capacity x 3) is the pixel test. 64-bit: two 16-bit
  // dimensions need 32 bits.
  jpeg_calc_output_dimensions(&cinfo);
  if (static_cast<std::uint64_t>(cinfo.output_width) * cinfo.output_height > job.capacity) {
    return JpegReadResult::TooLarge;
  }
  // Both bounds follow the size in the file, which a multi-scan file keeps in full whatever the
  // scale decoded. jpeg_start_decompress sizes the buffers and reads every scan.
  cinfo.mem->max_memory_to_use = LibraryMemoryBound(cinfo);
  job.work.blockVisitLimit = kMaxPassesOverTheBlocks * PictureBlocks(cinfo);
  jpeg_start_decompress(&cinfo);
  job.pixelsTouched = true;
  DecodedRows* sink = job.options.rows;
  if (sink != nullptr && (conversion != Conversion::None ||
                          !sink->Begin(static_cast<std::int32_t>(cinfo.output_width),
                                       static_cast<std::int32_t>(cinfo.output_height),
                                       job.info.scaleEighths))) {
    sink = nullptr;
  }
  const bool complete = conversion == Conversion::None
                            ? ReadRowsInPlace(cinfo, job.pixels, sink)
                            : ReadCmykRows(cinfo, job.pixels, conversion == Conversion::InvertedCmyk);
  if (!complete) return JpegReadResult::Damaged;
  jpeg_finish_decompress(&cinfo);
  job.width = cinfo.output_width;
  job.height = cinfo.output_height;
  return JpegReadResult::Loaded;
}

void Decode(std::FILE* file, DecodeJob* job) {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  cinfo.err = jpeg_detail::InstallErrorManager(errors);
  job->work.progress.progress_monitor = LimitScanWork;
  job->result = JpegReadResult::Damaged;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &job->work.progress;
    job->result = DecodeSteps(cinfo, file, *job);
  }
  job->info.warnings = errors.pub.num_warnings;
  job->info.problem = errors.message;
  jpeg_destroy_decompress(&cinfo);  // the one release, also after a jump
}

// Opens path for reading if it is a regular file: a folder or a named pipe that carries a
// picture's name is no picture, and reading a pipe would wait for ever.
std::FILE* OpenPictureFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat status {};
  const bool statted = fstat(fd, &status) == 0;
  if (!statted || !S_ISREG(status.st_mode)) {
    const int cause = !statted ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    close(fd);
    errno = cause;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  return file;
}

}  // namespace

JpegReadResult ReadJpegFile(const std::string& path, PictureBuffer& picture, bool fast,
                            UserMessages& messages) {
  JpegReadOptions options;
  options.fast = fast;
  return ReadJpegFile(path, picture, options, messages);
}

JpegReadResult ReadJpegFile(const std::string& path, PictureBuffer& picture,
                            const JpegReadOptions& options, UserMessages& messages,
                            JpegReadInfo* info) {
  if (info != nullptr) *info = JpegReadInfo{};
  messages.SetPointer(PointerShape::Wait);
  JpegReadResult result = JpegReadResult::OpenFailed;
  std::FILE* file = OpenPictureFile(path);
  if (file == nullptr && info != nullptr) info->openError = errno;
  if (file != nullptr) {
    // The library asks for 4 KB at a time: the file is read in larger pieces, with fewer system
    // calls. The buffer outlives the stream.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFileBufferBytes]);
    if (buffer) std::setvbuf(file, buffer.get(), _IOFBF, kFileBufferBytes);
    const bool placed =
        options.streamOffset == 0 ||
        (options.streamOffset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) &&
         fseeko(file, static_cast<off_t>(options.streamOffset), SEEK_SET) == 0);
    DecodeJob job{};
    job.pixels = picture.pixels();
    job.capacity = job.pixels != nullptr ? static_cast<std::uint64_t>(picture.capacity()) : 0;
    job.options = options;
    job.result = JpegReadResult::Damaged;
    if (placed) Decode(file, &job);
    std::fclose(file);
    result = job.result;
    if (info != nullptr && job.headerRead) *info = job.info;
    if (info != nullptr) info->problem = job.info.problem;
    if (result == JpegReadResult::Loaded) {
      InitPictureHeader(picture.header, static_cast<std::int32_t>(job.width),
                        static_cast<std::int32_t>(job.height), 24);
    } else if (job.pixelsTouched) {
      InitPictureHeader(picture.header, 0, 0, 24);  // what is left is part of no picture
    }
  }
  if (options.reportFailure &&
      (result == JpegReadResult::OpenFailed || result == JpegReadResult::Damaged)) {
    ShowFormattedMessage(messages, kReadMessage, path.c_str());
  }
  messages.SetPointer(PointerShape::Arrow);
  return result;
}

}  // namespace kob
