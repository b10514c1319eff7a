// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// ReadJpegFile and WriteJpegFile beside a bare libjpeg-turbo decode and encode of the same
// pictures in the same run. Each reports megapixels per second.

#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "picture/jpeg_error_exit.h"
#include "picture/jpeg_reader.h"
#include "picture/jpeg_writer.h"
#include "picture/picture_buffer.h"
#include "platform/new_file.h"

namespace {

// Times each project call and a minimal libjpeg routine over the same input, so the ratio of their
// rates shows what the project's own layer adds. The decode benchmarks get a path, a capacity in
// pixels and a fast flag from the captures at the end, while the encode benchmarks share one 320 x
// 240 picture built on first use. The bare routines take a job struct that carries the input in
// and the result out. BM_WriteNewFileOnly separates the cost of the file from the cost of
// encoding.
const std::string kPhoto = std::string(KOB_BENCH_DATA) + "/photos/photo-1024x768.jpg";
const std::string kMosaic = std::string(KOB_BENCH_DATA) + "/photos/mosaic-4000x3000.jpg";
// Capacities count pixels; the byte buffers take three times as much.
constexpr std::int32_t kPhotoCapacity = 1024 * 768;
constexpr std::int32_t kMosaicCapacity = 4000 * 3000;
constexpr JDIMENSION kRows = 16;

// Messages still go to stderr, which keeps them apart from results printed on stdout.
class SilentMessages final : public kob::UserMessages {
 public:
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void SetPointer(kob::PointerShape) override {}
};

// The caller owns the job and the pixels. Results are stored here because they must outlive
// BareDecode, including when a libjpeg error jumps out of the middle of it.
struct BareDecodeJob {
  const char* path;
  bool fast;
  std::uint8_t* pixels;  // top row first here: the bare decode need not turn the picture
  JDIMENSION width;
  JDIMENSION height;
  bool done;
};

// The plainest fast use of the library: stdio source, blue-green-red output, rows read in
// batches straight into one preallocated picture.
void BareDecode(BareDecodeJob* job) {
  std::FILE* file = std::fopen(job->path, "rb");
  if (file == nullptr) return;
  jpeg_decompress_struct cinfo{};
  kob::jpeg_detail::ErrorManager errors{};
  cinfo.err = kob::jpeg_detail::InstallErrorManager(errors);
  job->done = false;
  // setjmp returns 0 on the first pass; a libjpeg error comes back here with a nonzero value,
  // skips the block and leaves done false.
  if (setjmp(errors.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // Output settings must come after jpeg_read_header, which fills in the defaults, and before
    // jpeg_start_decompress, which acts on them.
    cinfo.out_color_space = JCS_EXT_BGR;
    if (job->fast) {
      cinfo.dct_method = JDCT_IFAST;
      cinfo.do_fancy_upsampling = FALSE;
      cinfo.do_block_smoothing = FALSE;
      cinfo.dither_mode = JDITHER_NONE;
    }
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
    JSAMPROW rows[kRows];
    while (cinfo.output_scanline < cinfo.output_height) {
      // The last batch may be short: 768 rows make 48 full batches, but 3000 rows make 187 and
      // then one of 8.
      const JDIMENSION count = std::min(kRows, cinfo.output_height - cinfo.output_scanline);
      for (JDIMENSION i = 0; i < count; ++i) {
        rows[i] = job->pixels + (cinfo.output_scanline + i) * stride;
      }
      // The library may deliver fewer rows than asked for, so the loop ignores the return value
      // and works out its position from output_scanline again.
      jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    job->width = cinfo.output_width;
    job->height = cinfo.output_height;
    job->done = true;
  }
  // Reached after success and after an error alike, so neither path keeps the decoder's memory or
  // the open file.
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
}

void ReportPixels(benchmark::State& state, std::int64_t pixelsPerIteration) {
  // kIsRate divides the value by the measured time: 100 iterations of 786432 pixels are 78.6
  // megapixels, which over 0.5 s gives about 157 MP/s.
  state.counters["MP/s"] = benchmark::Counter(
      static_cast<double>(pixelsPerIteration) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

void BM_BareDecode(benchmark::State& state, const std::string& path, std::int32_t capacity,
                   bool fast) {
  // Allocated once before the loop, so the timing covers decoding into memory that is already
  // there.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(capacity) * 3);
  BareDecodeJob job{path.c_str(), fast, pixels.data(), 0, 0, false};
  for (auto _ : state) {
    BareDecode(&job);
    if (!job.done) state.SkipWithError("libjpeg refused the picture");
    benchmark::DoNotOptimize(pixels.data());
  }
  // Uses the size the decoder reported; if no decode succeeded, width and height are still 0 and
  // so is the rate.
  ReportPixels(state, static_cast<std::int64_t>(job.width) * job.height);
}

void BM_ReadJpegFile(benchmark::State& state, const std::string& path, std::int32_t capacity,
                     bool fast) {
  kob::PictureBuffer picture;
  if (!picture.Allocate(capacity)) {
    state.SkipWithError("no memory for the picture");
    return;
  }
  SilentMessages messages;
  for (auto _ : state) {
    if (kob::ReadJpegFile(path, picture, fast, messages) != kob::JpegReadResult::Loaded) {
      state.SkipWithError("ReadJpegFile refused the picture");
      break;
    }
    benchmark::DoNotOptimize(picture.pixels());
  }
  ReportPixels(state, static_cast<std::int64_t>(picture.width()) * picture.height());
}

// The 320 x 240 picture that a conversion writes: the photograph decoded and reduced by taking
// every 3.2th pixel (enough for a picture with a photograph's detail; the scaler is not timed).
kob::PictureBuffer& SmallPicture() {
  // Built by the first caller and kept for the whole run, so every encode benchmark works on
  // identical pixels. With no benchmark state at hand, a failure ends the program.
  static kob::PictureBuffer small = [] {
    kob::PictureBuffer photo;
    kob::PictureBuffer result;
    SilentMessages messages;
    if (!photo.Allocate(kPhotoCapacity) || !result.Allocate(320 * 240) ||
        kob::ReadJpegFile(kPhoto, photo, false, messages) != kob::JpegReadResult::Loaded) {
      std::fprintf(stderr, "cannot read %s\n", kPhoto.c_str());
      std::exit(1);
    }
    kob::InitPictureHeader(result.header, 320, 240, 24);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        // 16 / 5 is 1024 / 320 in whole numbers: x = 1, 2, 5 take columns 3, 6, 16. The last ones,
        // x = 319 and y = 239, take column 1020 and row 764, inside the photograph. Stored row
        // order is unchanged.
        const std::uint8_t* from = photo.pixels() + ((y * 16 / 5) * 1024 + x * 16 / 5) * 3;
        std::copy(from, from + 3, result.pixels() + (y * 320 + x) * 3);
      }
    }
    return result;
  }();
  return small;
}

constexpr char kComment[] = "97/04/01 12:34:56\r\nGamma 1.00 1.00 1.00\r\nSaturation 1.00\r\n";

// size is the buffer's capacity and length the encoded result; they are separate so that one job
// can be run again and again.
struct BareEncodeJob {
  const kob::PictureBuffer* picture;
  int quality;
  unsigned char* buffer;  // reused: allocated once, large enough for any picture here
  unsigned long size;
  unsigned long length;
  bool done;
};

// The same encode to memory: blue-green-red input, defaults, quality, the comment, rows in place.
void BareEncode(BareEncodeJob* job) {
  jpeg_compress_struct cinfo{};
  kob::jpeg_detail::ErrorManager errors{};
  cinfo.err = kob::jpeg_detail::InstallErrorManager(errors);
  job->done = false;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_compress(&cinfo);
    // libjpeg updates these through the pointers it is given, so it gets local copies; otherwise
    // the encoded length would overwrite the capacity the next iteration needs.
    unsigned char* buffer = job->buffer;
    unsigned long size = job->size;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    const kob::PictureBuffer& picture = *job->picture;
    cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    // The defaults depend on in_color_space, so that is set first; the quality follows because the
    // defaults would reset it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // A marker has to be written after jpeg_start_compress and before the first row. The length
    // leaves out the terminating null.
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(kComment),
                      sizeof kComment - 1);
    const std::size_t stride = static_cast<std::size_t>(cinfo.image_width) * 3;
    JSAMPROW rows[kRows];
    while (cinfo.next_scanline < cinfo.image_height) {
      const JDIMENSION first = cinfo.next_scanline;
      const JDIMENSION count = std::min(kRows, cinfo.image_height - first);
      for (JDIMENSION i = 0; i < count; ++i) {
        // The picture is stored bottom row first and JPEG wants the top first: of 240 rows,
        // scanline 0 reads stored row 239 and scanline 239 reads row 0. The cast only satisfies
        // the library's non-const row type.
        rows[i] = const_cast<JSAMPROW>(picture.pixels()) +
                  (cinfo.image_height - 1 - first - i) * stride;
      }
      jpeg_write_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_compress(&cinfo);
    // size holds the encoded length only once jpeg_finish_compress has run.
    job->length = size;
    job->done = buffer == job->buffer;  // it never had to grow
  }
  jpeg_destroy_compress(&cinfo);
}

void BM_BareEncode(benchmark::State& state) {
  const kob::PictureBuffer& picture = SmallPicture();
  // As large as the raw pixels, 320 * 240 * 3 = 230400 bytes; an encode that outgrew it would
  // count as not done.
  std::vector<unsigned char> buffer(static_cast<std::size_t>(picture.width()) * picture.height() * 3);
  BareEncodeJob job{&picture, 75, buffer.data(), buffer.size(), 0, false};
  for (auto _ : state) {
    BareEncode(&job);
    if (!job.done) state.SkipWithError("libjpeg refused the picture");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bytes"] = static_cast<double>(job.length);
  ReportPixels(state, static_cast<std::int64_t>(picture.width()) * picture.height());
}

// A folder for the written files, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    // mkdtemp replaces the X characters in place, so the name is kept only after it succeeds; an
    // empty path_ tells the destructor there is nothing to remove.
    std::string pattern = (std::filesystem::temp_directory_path() / "kob-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void BM_WriteJpegFile(benchmark::State& state) {
  const kob::PictureBuffer& picture = SmallPicture();
  ScratchFolder folder;
  SilentMessages messages;
  const std::string path = folder.path() + "/out.jpg";
  for (auto _ : state) {
    if (!kob::WriteJpegFile(path, 75, picture.header, picture.pixels(), kComment, messages)) {
      state.SkipWithError("WriteJpegFile failed");
      break;
    }
    // Removing the file outside the timing lets each pass create it anew under the same name.
    state.PauseTiming();
    unlink(path.c_str());
    state.ResumeTiming();
  }
  ReportPixels(state, static_cast<std::int64_t>(picture.width()) * picture.height());
}

// What the file itself costs: the same bytes as a new file, without the encode.
void BM_WriteNewFileOnly(benchmark::State& state) {
  const kob::PictureBuffer& picture = SmallPicture();
  ScratchFolder folder;
  SilentMessages messages;
  const std::string first = folder.path() + "/first.jpg";
  // One encode supplies the bytes to write, so this benchmark and BM_WriteJpegFile put the same
  // content on disk.
  kob::WriteJpegFile(first, 75, picture.header, picture.pixels(), kComment, messages);
  std::FILE* file = std::fopen(first.c_str(), "rb");
  std::vector<std::uint8_t> bytes(1 << 20);
  // Trims the 1 MiB buffer to what was read; if the file could not be opened it becomes empty, and
  // the bytes counter shows 0.
  bytes.resize(file != nullptr ? std::fread(bytes.data(), 1, bytes.size(), file) : 0);
  if (file != nullptr) std::fclose(file);
  const std::string path = folder.path() + "/out.jpg";
  for (auto _ : state) {
    if (kob::WriteNewFile(path, bytes) != kob::NewFileResult::Written) {
      state.SkipWithError("WriteNewFile failed");
      break;
    }
    state.PauseTiming();
    unlink(path.c_str());
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

// Each bare decode is followed by its ReadJpegFile counterpart with equal arguments, so the two
// rates to compare stand next to each other.
BENCHMARK_CAPTURE(BM_BareDecode, photo_full, kPhoto, kPhotoCapacity, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadJpegFile, photo_full, kPhoto, kPhotoCapacity, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareDecode, photo_fast, kPhoto, kPhotoCapacity, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadJpegFile, photo_fast, kPhoto, kPhotoCapacity, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareDecode, mosaic_full, kMosaic, kMosaicCapacity, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadJpegFile, mosaic_full, kMosaic, kMosaicCapacity, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareDecode, mosaic_fast, kMosaic, kMosaicCapacity, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadJpegFile, mosaic_fast, kMosaic, kMosaicCapacity, true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteJpegFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteNewFileOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
