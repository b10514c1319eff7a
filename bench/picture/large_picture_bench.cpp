// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

// A camera's 6000 x 4000 picture on its way to the ladder: the full decode, the reduced-scale
// decodes of the conversion and of the preview, the antialiasing reduction, and a conversion's
// whole chain, beside the full-quality ReadJpegFile of the 1024 x 768 photograph in the same run
// (the reference of every ratio). The large picture is the 4000 x 3000 mosaic mirrored out to
// 6000 x 4000, so that every pixel carries a photograph's detail, encoded once at quality 90,
// 4:2:0.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/mirrored_mosaic.h"
#include "picture/colour.h"
#include "picture/jpeg_reader.h"
#include "picture/jpeg_writer.h"
#include "picture/picture_buffer.h"
#include "picture/scaler.h"

namespace {

const std::string kPhoto = std::string(KOB_BENCH_DATA) + "/photos/photo-1024x768.jpg";
const std::string kMosaic = std::string(KOB_BENCH_DATA) + "/photos/mosaic-4000x3000.jpg";
constexpr int kLargeWidth = 6000;
constexpr int kLargeHeight = 4000;
constexpr std::int32_t kLargePixels = kLargeWidth * kLargeHeight;
constexpr std::int32_t kReducedPixels = 1500 * 1000;  // the decode at 2 / 8
constexpr char kComment[] = "97/04/01 12:34:56\r\nGamma 1.40 1.00 0.85\r\nSaturation 1.90\r\n";

class SilentMessages final : public kob::UserMessages {
 public:
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void SetPointer(kob::PointerShape) override {}
};

class NoProgress final : public kob::ProgressBar {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

// A folder for the files, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kob-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a temporary folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

ScratchFolder& Scratch() {
  static ScratchFolder folder;
  return folder;
}

// The mosaic mirrored at its right and bottom edges to 6000 x 4000, written once.
const std::string& LargeJpeg() {
  static const std::string path = [] {
    SilentMessages messages;
    const std::string file = Scratch() / "large-6000x4000.jpg";
    if (!kob::bench::WriteMirroredMosaic(kMosaic, kLargeWidth, kLargeHeight, file, kComment,
                                         messages)) {
      Fail("cannot make the large picture");
    }
    return file;
  }();
  return path;
}

void CountPixels(benchmark::State& state, std::int64_t pixels) {
  state.counters["Mpixel/s"] = benchmark::Counter(
      static_cast<double>(pixels) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

void Decode(benchmark::State& state, const std::string& path, std::int32_t capacity,
            const kob::JpegReadOptions& options) {
  kob::PictureBuffer picture;
  if (!picture.Allocate(capacity)) Fail("no memory for the picture");
  SilentMessages messages;
  for (auto _ : state) {
    if (kob::ReadJpegFile(path, picture, options, messages) != kob::JpegReadResult::Loaded) {
      state.SkipWithError("ReadJpegFile refused the picture");
      break;
    }
    benchmark::DoNotOptimize(picture.pixels());
  }
  CountPixels(state, static_cast<std::int64_t>(picture.width()) * picture.height());
  state.SetLabel(std::to_string(picture.width()) + "x" + std::to_string(picture.height()));
}

void BM_ReadJpegFilePhoto1024x768(benchmark::State& state) {
  Decode(state, kPhoto, 1024 * 768, {});
}
BENCHMARK(BM_ReadJpegFilePhoto1024x768)->Unit(benchmark::kMillisecond);

void BM_ReadJpegFileLargeFull(benchmark::State& state) {
  Decode(state, LargeJpeg(), kLargePixels, {});
}
BENCHMARK(BM_ReadJpegFileLargeFull)->Unit(benchmark::kMillisecond);

// The conversion's decode: at least 1024 wide, so 2 / 8.
void BM_ReadJpegFileLargeAtLeast1024(benchmark::State& state) {
  kob::JpegReadOptions options;
  options.minimumWidth = 1024;
  Decode(state, LargeJpeg(), kReducedPixels, options);
}
BENCHMARK(BM_ReadJpegFileLargeAtLeast1024)->Unit(benchmark::kMillisecond);

// The preview's decode: fast, at least 320 x 240, so 1 / 8.
void BM_ReadJpegFileLargePreview(benchmark::State& state) {
  kob::JpegReadOptions options;
  options.fast = true;
  options.minimumWidth = 320;
  options.minimumHeight = 240;
  Decode(state, LargeJpeg(), kReducedPixels, options);
}
BENCHMARK(BM_ReadJpegFileLargePreview)->Unit(benchmark::kMillisecond);

// The reduced-scale decode taken to the ladder's start, restored before each pass.
void BM_ReduceAntialiased1500x1000To1024(benchmark::State& state) {
  kob::PictureBuffer decoded, picture;
  kob::PictureScaler scaler;
  SilentMessages messages;
  kob::JpegReadOptions options;
  options.minimumWidth = 1024;
  if (!decoded.Allocate(kReducedPixels) || !picture.Allocate(kReducedPixels) ||
      !scaler.Allocate(kReducedPixels) ||
      kob::ReadJpegFile(LargeJpeg(), decoded, options, messages) != kob::JpegReadResult::Loaded) {
    Fail("cannot decode the large picture");
  }
  const std::size_t bytes = static_cast<std::size_t>(kReducedPixels) * 3;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(picture.pixels(), decoded.pixels(), bytes);
    picture.header = decoded.header;
    state.ResumeTiming();
    if (!scaler.ReduceAntialiased(picture,
                                  kob::FittedSize({picture.width(), picture.height()}, 1024))) {
      state.SkipWithError("ReduceAntialiased refused the picture");
      break;
    }
    benchmark::ClobberMemory();
  }
  CountPixels(state, kReducedPixels);
  state.SetLabel(std::to_string(picture.width()) + "x" + std::to_string(picture.height()));
}
BENCHMARK(BM_ReduceAntialiased1500x1000To1024)->Unit(benchmark::kMillisecond);

// A conversion of the large picture to 800 wide as kob-batch makes it: the reduced-scale decode,
// gamma, the antialiasing reduction, the ladder's step to 800, saturation and the encode.
void BM_ConvertLargeTo800(benchmark::State& state) {
  kob::PictureBuffer picture, output;
  kob::PictureScaler scaler;
  SilentMessages messages;
  NoProgress progress;
  if (!picture.Allocate(kReducedPixels) || !output.Allocate(kReducedPixels) ||
      !scaler.Allocate(kReducedPixels)) {
    Fail("no memory for the conversion");
  }
  kob::JpegReadOptions options;
  options.minimumWidth = 1024;
  const kob::GammaTables tables = kob::BuildGammaTables(1.4, 1.0, 0.85);
  const std::string path = Scratch() / "converted.jpg";
  for (auto _ : state) {
    if (kob::ReadJpegFile(LargeJpeg(), picture, options, messages) != kob::JpegReadResult::Loaded) {
      state.SkipWithError("ReadJpegFile refused the picture");
      break;
    }
    kob::ApplyGammaToPicture(picture, tables);
    if (!scaler.ReduceAntialiased(picture,
                                  kob::FittedSize({picture.width(), picture.height()}, 1024))) {
      state.SkipWithError("ReduceAntialiased refused the picture");
      break;
    }
    const kob::PictureSize size = scaler.ReduceToWidth(picture, output, 800, progress);
    kob::InitPictureHeader(output.header, size.width, size.height, 24);
    kob::ApplySaturationToPicture(output, 1.9);
    if (!kob::WriteJpegFile(path, 75, output.header, output.pixels(), kComment, messages)) {
      state.SkipWithError("WriteJpegFile failed");
      break;
    }
    state.PauseTiming();
    unlink(path.c_str());
    state.ResumeTiming();
  }
  CountPixels(state, kLargePixels);
}
BENCHMARK(BM_ConvertLargeTo800)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
