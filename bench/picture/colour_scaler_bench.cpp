// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The colour passes, the size reduction and the preview beside the full-quality ReadJpegFile of
// the same photograph in the same run: the targets are ratios to that decode. Each reports
// megapixels per second of the picture it works on.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture/colour.h"
#include "picture/gamma_kernels.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "picture/preview_renderer.h"
#include "picture/resample_kernels.h"
#include "picture/saturation_kernels.h"
#include "picture/scaler.h"

namespace {

const std::string kPhoto = std::string(KOB_BENCH_DATA) + "/photos/photo-1024x768.jpg";
constexpr std::int32_t kCapacity = 1024 * 768;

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

void Load(kob::PictureBuffer& picture, bool fast) {
  SilentMessages messages;
  if (!picture.Allocate(kCapacity) ||
      kob::ReadJpegFile(kPhoto, picture, fast, messages) != kob::JpegReadResult::Loaded) {
    std::fprintf(stderr, "cannot decode %s\n", kPhoto.c_str());
    std::exit(1);
  }
}

void CountPixels(benchmark::State& state, std::int64_t pixels) {
  state.counters["Mpixel/s"] = benchmark::Counter(
      static_cast<double>(pixels) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

void BM_ReadJpegFileFull(benchmark::State& state) {
  kob::PictureBuffer picture;
  Load(picture, false);
  SilentMessages messages;
  for (auto _ : state) {
    benchmark::DoNotOptimize(kob::ReadJpegFile(kPhoto, picture, false, messages));
  }
  CountPixels(state, 1024 * 768);
}
BENCHMARK(BM_ReadJpegFileFull)->Unit(benchmark::kMillisecond);

// The gamma pass with each set the processor can run (BM_ApplyGammaToPicture/<set name>).
void BM_ApplyGammaToPicture(benchmark::State& state, const kob::GammaKernels* kernels) {
  kob::PictureBuffer picture;
  Load(picture, false);
  const kob::GammaTables tables = kob::BuildGammaTables(1.8, 1.0, 0.7);
  for (auto _ : state) {
    kernels->apply(picture.pixels(), std::size_t{1024} * 768 * 3, tables);
    benchmark::ClobberMemory();
  }
  CountPixels(state, 1024 * 768);
}

const bool kGammaRegistered = [] {
  for (const kob::GammaKernels& kernels : kob::RunnableGammaKernels()) {
    const std::string name = std::string("BM_ApplyGammaToPicture/") + kernels.name;
    benchmark::RegisterBenchmark(name.c_str(), BM_ApplyGammaToPicture, &kernels)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// The write step's saturation on a picture reduced to 320 x 240, restored before each pass
// (outside the timing) so every pass meets the photograph's colours, with each set the
// processor can run (BM_ApplySaturationToPicture320x240/<set name>).
void BM_ApplySaturationToPicture320x240(benchmark::State& state,
                                        const kob::SaturationKernels* kernels) {
  kob::PictureBuffer source, output;
  Load(source, false);
  output.Allocate(kCapacity);
  kob::PictureScaler scaler;
  scaler.Allocate(kCapacity);
  NoProgress progress;
  const kob::PictureSize size = scaler.ReduceToWidth(source, output, 320, progress);
  kob::InitPictureHeader(output.header, size.width, size.height, 24);
  const std::size_t bytes = static_cast<std::size_t>(size.width) * size.height * 3;
  std::memcpy(source.pixels(), output.pixels(), bytes);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(output.pixels(), source.pixels(), bytes);
    state.ResumeTiming();
    kernels->adjust(output.pixels(), bytes / 3, 1.9);
    benchmark::ClobberMemory();
  }
  CountPixels(state, 320 * 240);
}

const bool kSaturationRegistered = [] {
  for (const kob::SaturationKernels& kernels : kob::RunnableSaturationKernels()) {
    const std::string name = std::string("BM_ApplySaturationToPicture320x240/") + kernels.name;
    benchmark::RegisterBenchmark(name.c_str(), BM_ApplySaturationToPicture320x240, &kernels)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// Five ladder steps, 800, 640, 480, 400 and 320, from the decoded photograph each time, with
// each kernel set the processor can run (BM_ReduceToWidth1024To320/<set name>).
void BM_ReduceToWidth1024To320(benchmark::State& state, const kob::ResampleKernels* kernels) {
  kob::PictureBuffer decoded, source, output;
  Load(decoded, false);
  Load(source, false);
  output.Allocate(kCapacity);
  kob::PictureScaler scaler;
  scaler.Allocate(kCapacity);
  scaler.UseKernels(*kernels);
  NoProgress progress;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(source.pixels(), decoded.pixels(), 1024 * 768 * 3);
    state.ResumeTiming();
    benchmark::DoNotOptimize(scaler.ReduceToWidth(source, output, 320, progress));
    benchmark::ClobberMemory();
  }
  CountPixels(state, 1024 * 768);
}

const bool kReduceRegistered = [] {
  for (const kob::ResampleKernels& kernels : kob::RunnableResampleKernels()) {
    const std::string name = std::string("BM_ReduceToWidth1024To320/") + kernels.name;
    benchmark::RegisterBenchmark(name.c_str(), BM_ReduceToWidth1024To320, &kernels)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

// A preview recomputation with both corrections on the fast decode: no decode in the loop.
void BM_PreviewRenderGammaSaturation(benchmark::State& state) {
  kob::PictureBuffer picture;
  Load(picture, true);
  kob::PreviewRenderer renderer;
  const kob::GammaTables tables = kob::BuildGammaTables(1.4, 1.0, 0.85);
  const double saturation = 1.9;
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.Render(picture, &tables, &saturation));
    benchmark::ClobberMemory();
  }
  CountPixels(state, kob::PreviewRenderer::kWidth * kob::PreviewRenderer::kHeight);
}
BENCHMARK(BM_PreviewRenderGammaSaturation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
