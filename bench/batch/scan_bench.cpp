// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The scan of a full card of 999 pictures, dated by their file times and by their EXIF date
// taken, side by side in one run: reading the date taken must not make the scan noticeably slower.
// The same pictures in four camera folders of a card, scanned from its root, and the test of the
// input folder button on both: a whole card must cost about what one folder of it costs.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/source_list.h"
#include "bench/support/little_endian.h"
#include "cli/console.h"
#include "cli/console_window_system.h"
#include "platform/file_system.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPictures = 999;

using kob::bench::Put16;
using kob::bench::Put32;

// An APP1 segment as a camera writes one: IFD0 with Make and the Exif IFD's pointer, the Exif
// IFD with DateTimeOriginal, and a 6 KB thumbnail after them, the usual size of one.
Bytes ExifSegment(int picture) {
  const std::string make = "KOB Camera";  // 11 bytes with its NUL
  char date[20];
  std::snprintf(date, sizeof date, "2024:05:%02d %02d:%02d:%02d", 1 + picture % 28,
                picture % 24, picture % 60, (picture * 7) % 60);
  Bytes tiff = {'I', 'I', 42, 0};
  Put32(tiff, 8);
  Put16(tiff, 2);  // IFD0 at 8: 2 entries, then its link, then Make's text
  const unsigned makeAt = 8 + 2 + 2 * 12 + 4;
  const unsigned exifAt = makeAt + 12;
  Put16(tiff, 0x010F), Put16(tiff, 2), Put32(tiff, 11), Put32(tiff, makeAt);
  Put16(tiff, 0x8769), Put16(tiff, 4), Put32(tiff, 1), Put32(tiff, exifAt);
  Put32(tiff, 0);
  tiff.insert(tiff.end(), make.begin(), make.end());
  tiff.resize(exifAt, 0);
  Put16(tiff, 1);  // the Exif IFD: DateTimeOriginal, its text after the link
  Put16(tiff, 0x9003), Put16(tiff, 2), Put32(tiff, 20), Put32(tiff, exifAt + 2 + 12 + 4);
  Put32(tiff, 0);
  tiff.insert(tiff.end(), date, date + 20);
  tiff.resize(tiff.size() + 6000, 0x55);
  Bytes segment = {0xFF, 0xE1};
  const unsigned length = static_cast<unsigned>(tiff.size() + 6 + 2);
  segment.push_back(static_cast<std::uint8_t>(length >> 8));
  segment.push_back(static_cast<std::uint8_t>(length));
  for (char c : std::string("Exif\0\0", 6)) segment.push_back(static_cast<std::uint8_t>(c));
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  return segment;
}

constexpr int kCameraFolders = 4;

// A card folder of 999 pictures: the 1024 x 768 photograph with a camera's EXIF segment. In one
// folder, or spread over the camera folders DCIM/100KOBCA to DCIM/103KOBCA of a card's root.
class Card {
 public:
  explicit Card(bool inCameraFolders) {
    char pattern[] = "/tmp/kob-scan-bench-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::ifstream in(std::string(KOB_BENCH_DATA) + "/photos/photo-1024x768.jpg", std::ios::binary);
    const Bytes photo((std::istreambuf_iterator<char>(in)), {});
    for (int i = 0; i < kPictures; ++i) {
      std::string subfolder;
      if (inCameraFolders) {
        subfolder = "/DCIM/" + std::to_string(100 + i % kCameraFolders) + "KOBCA";
        std::filesystem::create_directories(folder_ + subfolder);
      }
      char name[32];
      std::snprintf(name, sizeof name, "/IMG_%04d.JPG", i);
      Bytes file(photo.begin(), photo.begin() + 2);
      const Bytes exif = ExifSegment(i);
      file.insert(file.end(), exif.begin(), exif.end());
      file.insert(file.end(), photo.begin() + 2, photo.end());
      std::ofstream(folder_ + subfolder + name, std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
  }
  ~Card() { std::filesystem::remove_all(folder_); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

const Card& TheCard() {
  static const Card card(false);
  return card;
}

const Card& TheWholeCard() {
  static const Card card(true);
  return card;
}

void Scan(benchmark::State& state, const Card& card, kob::DateSource dates) {
  kob::Console console(stdout, stderr, false);
  kob::ConsoleWindowSystem window(console);
  kob::LinuxFileSystem files;
  for (auto _ : state) {
    kob::SourceList list;
    kob::ScanPictures(list, card.folder(), files, window, dates);
    if (list.count() != kPictures) state.SkipWithError("the scan missed pictures");
    benchmark::DoNotOptimize(list.count());
  }
  state.counters["per picture (us)"] =
      benchmark::Counter(kPictures, benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}

void FolderUnchanged(benchmark::State& state, const Card& card) {
  kob::Console console(stdout, stderr, false);
  kob::ConsoleWindowSystem window(console);
  kob::LinuxFileSystem files;
  kob::SourceList list;
  kob::ScanPictures(list, card.folder(), files, window);
  for (auto _ : state) {
    if (!kob::IsFolderUnchanged(list, card.folder(), files)) state.SkipWithError("changed");
  }
}

void BM_ScanByFileTime(benchmark::State& state) {
  Scan(state, TheCard(), kob::DateSource::FileCreation);
}
void BM_ScanByDateTaken(benchmark::State& state) {
  Scan(state, TheCard(), kob::DateSource::ExifDateTaken);
}
void BM_ScanCardRootByFileTime(benchmark::State& state) {
  Scan(state, TheWholeCard(), kob::DateSource::FileCreation);
}
void BM_FolderUnchanged(benchmark::State& state) { FolderUnchanged(state, TheCard()); }
void BM_CardRootUnchanged(benchmark::State& state) { FolderUnchanged(state, TheWholeCard()); }

BENCHMARK(BM_ScanByFileTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanByDateTaken)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCardRootByFileTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardRootUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
