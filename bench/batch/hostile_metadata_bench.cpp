// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// Pictures whose metadata is made to cost: 200,000 empty ICC chunks, an EXIF block whose 2000
// entries share one 35 KB value, a chain of 3000 Exif directories. Each is measured beside a
// normal picture of the same size (the same 1024 x 768 photograph with as many bytes of plain
// metadata) in one run, through what kob-batch does to a picture with the default metadata
// settings (the date taken, then the prepare and write halves with the EXIF kept, re-encoded to
// 320 x 240) and through what the preview does (the orientation, then the fast decode). The
// counters give time and peak memory (the bytes held through operator new at once, where the
// metadata library and the head reading allocate) as ratios to the normal picture's.
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/support/allocation_peak.h"
#include "bench/support/little_endian.h"
#include "batch/conversion.h"
#include "batch/source_list.h"
#include "picture/jpeg_reader.h"
#include "batch/preview_decode.h"
#include "platform/file_system.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using kob::bench::Put16;
using kob::bench::Put32;
void Entry(Bytes& tiff, unsigned tag, unsigned type, unsigned count, unsigned value) {
  Put16(tiff, tag), Put16(tiff, type), Put32(tiff, count), Put32(tiff, value);
}

Bytes Segment(std::uint8_t marker, const std::string& id, const Bytes& body) {
  const std::size_t length = id.size() + body.size() + 2;
  Bytes segment(4 + id.size() + body.size());
  segment[0] = 0xFF;
  segment[1] = marker;
  segment[2] = static_cast<std::uint8_t>(length >> 8);
  segment[3] = static_cast<std::uint8_t>(length);
  std::copy(id.begin(), id.end(), segment.begin() + 4);
  std::copy(body.begin(), body.end(), segment.begin() + 4 + static_cast<std::ptrdiff_t>(id.size()));
  return segment;
}
Bytes ExifSegment(const Bytes& tiff) { return Segment(0xE1, std::string("Exif\0\0", 6), tiff); }

// IFD0 with Orientation 6 and an Exif IFD with DateTimeOriginal and a maker note of an unknown
// maker (opaque bytes) that brings the block to size bytes: a camera's EXIF of that size.
Bytes NormalExif(std::size_t size) {
  Bytes tiff = {'I', 'I', 42, 0};
  Put32(tiff, 8);
  Put16(tiff, 3);
  const unsigned makeAt = 8 + 2 + 3 * 12 + 4;
  const unsigned exifAt = makeAt + 8;
  Entry(tiff, 0x010F, 2, 7, makeAt);  // Make "Nobody"
  Entry(tiff, 0x0112, 3, 1, 6);
  Entry(tiff, 0x8769, 4, 1, exifAt);
  Put32(tiff, 0);
  for (const char c : std::string("Nobody\0\0", 8)) tiff.push_back(static_cast<std::uint8_t>(c));
  Put16(tiff, 2);
  const unsigned dateAt = exifAt + 2 + 2 * 12 + 4;
  const unsigned noteAt = dateAt + 20;
  Entry(tiff, 0x9003, 2, 20, dateAt);
  Entry(tiff, 0x927C, 7, static_cast<unsigned>(size - noteAt), noteAt);
  Put32(tiff, 0);
  for (const char c : std::string("2026:12:24 18:30:00\0", 20)) {
    tiff.push_back(static_cast<std::uint8_t>(c));
  }
  tiff.resize(size, 0x5A);
  return tiff;
}

// IFD0 with Orientation 6 and 2000 entries that share one 35 KB value.
Bytes SharedValueExif() {
  constexpr unsigned kEntries = 2000;
  constexpr unsigned kValue = 35000;
  Bytes tiff = {'I', 'I', 42, 0};
  Put32(tiff, 8);
  Put16(tiff, kEntries + 1);
  Entry(tiff, 0x0112, 3, 1, 6);
  const unsigned valueAt = 8 + 2 + (kEntries + 1) * 12 + 4;
  for (unsigned i = 0; i < kEntries; ++i) Entry(tiff, 0xC000 + i, 7, kValue, valueAt);
  Put32(tiff, 0);
  tiff.resize(valueAt + kValue, 0x5A);
  return tiff;
}

// IFD0 with Orientation 6 and an Exif IFD pointer to a chain of 3000 Exif directories, each
// holding only the pointer to the next.
Bytes PointerChainExif() {
  constexpr unsigned kDepth = 3000;
  Bytes tiff = {'I', 'I', 42, 0};
  Put32(tiff, 8);
  Put16(tiff, 2);
  Entry(tiff, 0x0112, 3, 1, 6);
  Entry(tiff, 0x8769, 4, 1, 8 + 2 + 2 * 12 + 4);
  Put32(tiff, 0);
  for (unsigned i = 0; i < kDepth; ++i) {
    const auto next = static_cast<unsigned>(tiff.size()) + 18;
    Put16(tiff, 1);
    Entry(tiff, 0x8769, 4, 1, i + 1 < kDepth ? next : 0);
    Put32(tiff, 0);
  }
  return tiff;
}

// 200,000 ICC chunks of no bytes, each saying it is chunk 1 of 1.
Bytes EmptyIccChunks() {
  Bytes segments;
  const Bytes chunk = Segment(0xE2, std::string("ICC_PROFILE\0", 12), Bytes{1, 1});
  for (int i = 0; i < 200'000; ++i) segments.insert(segments.end(), chunk.begin(), chunk.end());
  return segments;
}

// size bytes of APP15 segments nobody reads: a normal picture's head of that size.
Bytes PlainSegments(std::size_t size) {
  Bytes segments;
  while (segments.size() < size) {
    const std::size_t body = std::min<std::size_t>(65533, size - segments.size() - 4);
    const Bytes segment = Segment(0xEF, "", Bytes(body, 0x20));
    segments.insert(segments.end(), segment.begin(), segment.end());
  }
  return segments;
}

struct Pictures {
  std::string folder;
  std::map<std::string, std::string> paths;  // by case name: "hostile" and "normal" files
};

void WriteFile(const std::string& path, const Bytes& photo, const Bytes& head) {
  Bytes file(photo.begin(), photo.begin() + 2);
  file.insert(file.end(), head.begin(), head.end());
  file.insert(file.end(), photo.begin() + 2, photo.end());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

const Pictures& ThePictures() {
  static const Pictures pictures = [] {
    Pictures made;
    char pattern[] = "/tmp/kob-hostile-bench-XXXXXX";
    made.folder = mkdtemp(pattern);
    std::ifstream in(std::string(KOB_BENCH_DATA) + "/photos/photo-1024x768.jpg", std::ios::binary);
    const Bytes photo((std::istreambuf_iterator<char>(in)), {});
    const auto add = [&](const std::string& name, const Bytes& hostile, const Bytes& normal) {
      made.paths[name] = made.folder + "/" + name + ".jpg";
      made.paths[name + "/normal"] = made.folder + "/" + name + "-normal.jpg";
      WriteFile(made.paths[name], photo, hostile);
      WriteFile(made.paths[name + "/normal"], photo, normal);
    };
    const Bytes icc = EmptyIccChunks();
    add("IccChunks", icc, PlainSegments(icc.size()));
    const Bytes shared = SharedValueExif();
    add("SharedExifValue", ExifSegment(shared), ExifSegment(NormalExif(shared.size())));
    const Bytes chain = PointerChainExif();
    add("ExifPointerChain", ExifSegment(chain), ExifSegment(NormalExif(chain.size())));
    return made;
  }();
  return pictures;
}

class Quiet final : public kob::UserMessages, public kob::ProgressBar {
 public:
  void ShowMessage(const std::string&) override {}
  void SetPointer(kob::PointerShape) override {}
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
};

// What kob-batch does to one picture with the default metadata settings, re-encoding it.
bool ConvertLikeKobBatch(const std::string& path, kob::WorkBuffers& buffers,
                         const std::string& output) {
  Quiet quiet;
  kob::LinuxFileSystem files;
  const kob::PictureDate date = kob::ReadDateTaken(path).value_or(kob::PictureDate{});
  kob::PrepareOptions prepare;
  prepare.autoRotate = true;
  prepare.keepExif = true;
  prepare.doResize = true;
  prepare.targetWidth = 320;
  const std::optional<kob::PreparedPicture> prepared =
      kob::PreparePicture(path, date, prepare, buffers, quiet, quiet, {});
  if (!prepared) return false;
  kob::WriteOptions write;
  write.doQuality = true;
  write.keepExif = true;
  std::filesystem::remove(output);
  return kob::WritePicture(*prepared, output, write, buffers, files, quiet, {}) ==
         kob::WriteResult::Converted;
}

// What the preview does on a selection: the form's decode for it.
bool DecodeLikeThePreview(const std::string& path, kob::WorkBuffers& buffers) {
  Quiet quiet;
  int orientation = 1;
  return kob::DecodePreviewPicture(path, true, buffers.sourcePicture, quiet, orientation) ==
         kob::JpegReadResult::Loaded;
}

struct Cost {
  double seconds = 0;   // per picture
  double peakBytes = 0;  // above what was held before
};
std::map<std::string, Cost> gNormal;  // the normal pictures' costs, measured first

using Path = std::function<bool(const std::string& path, kob::WorkBuffers& buffers)>;

void Measure(benchmark::State& state, const std::string& name, bool normal, const Path& path) {
  const Pictures& pictures = ThePictures();
  const std::string& file = pictures.paths.at(normal ? name + "/normal" : name);
  kob::WorkBuffers buffers;
  if (!buffers.Allocate(786432)) {
    state.SkipWithError("no buffers");
    return;
  }
  std::fflush(stderr);
  // The hostile files' one warning line a picture is not what is measured.
  const int savedStderr = dup(2);
  std::FILE* null = std::freopen("/dev/null", "w", stderr);
  double seconds = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = kob::bench::StartAllocationPeak();
    const auto start = std::chrono::steady_clock::now();
    if (!path(file, buffers)) state.SkipWithError("the picture was refused");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, kob::bench::AllocationPeak() - before);
  }
  std::fflush(stderr);
  if (null != nullptr) dup2(savedStderr, 2);
  close(savedStderr);
  const Cost cost{seconds / static_cast<double>(state.iterations()), static_cast<double>(peak)};
  state.counters["peak MB"] = cost.peakBytes / 1e6;
  const std::string key = name + "/" + std::to_string(reinterpret_cast<std::uintptr_t>(&path));
  if (normal) {
    gNormal[key] = cost;
    return;
  }
  const Cost& reference = gNormal[key];
  state.counters["time x normal"] = reference.seconds > 0 ? cost.seconds / reference.seconds : 0;
  state.counters["memory x normal"] =
      reference.peakBytes > 0 ? cost.peakBytes / reference.peakBytes : 0;
}

const Path kKobBatch = [](const std::string& path, kob::WorkBuffers& buffers) {
  return ConvertLikeKobBatch(path, buffers, ThePictures().folder + "/out.jpg");
};
const Path kPreview = DecodeLikeThePreview;

void Register() {
  for (const char* name : {"IccChunks", "SharedExifValue", "ExifPointerChain"}) {
    for (const auto& [label, path] : {std::pair{"KobBatch", &kKobBatch},
                                      std::pair{"Preview", &kPreview}}) {
      for (const bool normal : {true, false}) {
        const std::string title = std::string(label) + "/" + name + (normal ? "/normal" : "");
        benchmark::RegisterBenchmark(title.c_str(), [name, path, normal](benchmark::State& s) {
          Measure(s, name, normal, *path);
        })->Unit(benchmark::kMillisecond);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(ThePictures().folder);
  return 0;
}
