// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// Endurance: a card of 999 small pictures converted in one run of kob-batch's runner (one
// thread), then copied byte for byte in another; the resident memory after the first 10 pictures
// and after all 999, side by side, so that what a long run keeps is seen as a ratio. Then one
// file of 1 GiB named .jpg (a picture with a long tail after its end) copied: how far the peak
// of the resident memory grows, as a share of the file.
// Usage: endurance_bench [work folder]   (default: a new folder under $TMPDIR or /tmp)
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/source_list.h"
#include "batch/batch_run.h"
#include "cli/console.h"
#include "cli/console_window_system.h"
#include "platform/file_system.h"
#include "settings/conversion_settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 999;
constexpr std::int64_t kLargeFileBytes = std::int64_t{1} << 30;  // 1 GiB
constexpr int kSampledAfter[] = {10, 100, 500, kPictures};

// VmRSS and VmHWM of this process, in KiB.
struct Memory {
  long resident = 0;
  long peak = 0;
};

Memory ReadMemory() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") status >> memory.resident;
    if (key == "VmHWM:") status >> memory.peak;
    status.ignore(1 << 10, '\n');
  }
  return memory;
}

// The peak (VmHWM) set back to the resident memory of now.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

double MiB(long kib) { return static_cast<double>(kib) / 1024.0; }

// A run of the batch runner as kob-batch makes one, over the pictures of folder.
struct Pass {
  std::vector<Memory> samples;  // after each count of kSampledAfter
  int written = 0;
  int failed = 0;
};

Pass RunOver(const std::string& folder, const std::string& output, kob::BatchSettings settings) {
  // The scan's one message, "at most 999 pictures at once", is expected for this card.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> nowhere(std::fopen("/dev/null", "w"),
                                                                std::fclose);
  kob::Console console(stdout, nowhere ? nowhere.get() : stderr, false);
  kob::ConsoleWindowSystem window(console);
  kob::LinuxFileSystem files;
  kob::SourceList list;
  kob::ScanPictures(list, folder, files, window, kob::DateSource::FileCreation);
  const std::vector<kob::BatchPicture> pictures = kob::PicturesOf(list);

  fs::remove_all(output);
  fs::create_directories(output);
  settings.outputFolder = output;
  settings.prefix = "###";
  std::vector<std::unique_ptr<kob::WorkBuffers>> buffers;
  buffers.push_back(std::make_unique<kob::WorkBuffers>());
  if (!buffers.back()->Allocate(kob::kDefaultMaxPixel)) std::abort();

  Pass pass;
  std::size_t nextSample = 0;
  kob::BatchCallbacks callbacks;
  callbacks.report = [&pass](const kob::PictureReport& report) {
    ++(report.written ? pass.written : pass.failed);
    for (const std::string& message : report.messages) {
      std::fprintf(stderr, "%s\n", message.c_str());
    }
  };
  callbacks.progress = [&](int done, int) {
    while (nextSample < std::size(kSampledAfter) && done >= kSampledAfter[nextSample]) {
      pass.samples.push_back(ReadMemory());
      ++nextSample;
    }
  };
  kob::RunBatch(pictures, settings, buffers, callbacks, files, {});
  while (pass.samples.size() < std::size(kSampledAfter)) pass.samples.push_back(ReadMemory());
  return pass;
}

// What kob-batch -g 1.20,1.00,0.95 -s 1.50 -r <width> -q <quality> sets.
kob::BatchSettings Converting(int width, const char* quality) {
  kob::BatchSettings settings;
  settings.prepare.doGamma = true;
  settings.prepare.gammaRed = 1.20;
  settings.prepare.gammaGreen = 1.00;
  settings.prepare.gammaBlue = 0.95;
  settings.prepare.doResize = true;
  settings.prepare.targetWidth = width;
  settings.prepare.willReencode = true;
  settings.write.doGamma = settings.write.doSaido = settings.write.doQuality = true;
  settings.write.texts = {"1.20", "1.00", "0.95", "1.50", quality};
  return settings;
}

// With no option on, every picture is copied byte for byte.
kob::BatchSettings Copying() {
  kob::BatchSettings settings;
  settings.prepare.willReencode = false;
  return settings;
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

// The small pictures of the card: the photograph reduced by the runner itself to 800, 640 and
// 320 wide at quality 90, as a camera's small setting would write them; 999 copies in turn.
bool MakeCard(const std::string& work, const std::string& card) {
  const std::string photoFolder = work + "/photo";
  fs::create_directories(photoFolder);
  if (!CopyFile(std::string(KOB_BENCH_DATA) + "/photos/photo-1024x768.jpg",
                photoFolder + "/PHOTO.JPG")) {
    return false;
  }
  std::vector<std::string> smalls;
  for (const int width : {800, 640, 320}) {
    const std::string out = work + "/small" + std::to_string(width);
    if (RunOver(photoFolder, out, Converting(width, "90")).written != 1) return false;
    smalls.push_back(out + "/001.jpg");
  }
  fs::create_directories(card);
  for (int i = 0; i < kPictures; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/PIC%05d.JPG", i);
    if (!CopyFile(smalls[static_cast<std::size_t>(i) % smalls.size()], card + name)) return false;
  }
  return true;
}

void PrintPass(const char* name, const Pass& pass) {
  const Memory& first = pass.samples.front();
  const Memory& last = pass.samples.back();
  std::printf("%-8s %3d written %d failed\n", name, pass.written, pass.failed);
  std::printf("  VmRSS MiB:");
  for (const Memory& sample : pass.samples) std::printf(" %8.1f", MiB(sample.resident));
  std::printf("   after 999 / after 10: %.3f\n",
              static_cast<double>(last.resident) / static_cast<double>(first.resident));
  std::printf("  VmHWM MiB:");
  for (const Memory& sample : pass.samples) std::printf(" %8.1f", MiB(sample.peak));
  std::printf("   after 999 / after 10: %.3f\n",
              static_cast<double>(last.peak) / static_cast<double>(first.peak));
}

// One picture followed by a long tail of zeros (a hole, so it takes no disk), named .jpg: the
// decode ends at the picture's end, and the byte copy must take the whole file.
bool MakeLargeFile(const std::string& small, const std::string& folder) {
  fs::create_directories(folder);
  const std::string path = folder + "/LARGE.JPG";
  return CopyFile(small, path) && truncate(path.c_str(), kLargeFileBytes) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string work;
  if (argc > 1) {
    work = argv[1];
    fs::create_directories(work);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/kob-endurance-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    work = pattern;
  }
  const std::string card = work + "/card";
  if (!MakeCard(work, card)) {
    std::fprintf(stderr, "endurance_bench: the card could not be made in %s\n", work.c_str());
    return 2;
  }

  std::printf("%d pictures of 800 x 600, 640 x 480 and 320 x 240 in turn; one thread; "
              "MaxPixel %d\n", kPictures, kob::kDefaultMaxPixel);
  std::printf("resident memory after");
  for (const int count : kSampledAfter) std::printf(" %8d", count);
  std::printf(" pictures\n\n");
  const Pass converted = RunOver(card, work + "/converted", Converting(320, "75"));
  PrintPass("convert", converted);
  fs::remove_all(work + "/converted");
  const Pass copied = RunOver(card, work + "/copied", Copying());
  PrintPass("copy", copied);
  fs::remove_all(work + "/copied");

  const std::string largeFolder = work + "/large";
  if (!MakeLargeFile(card + "/PIC00001.JPG", largeFolder)) return 2;
  const bool reset = ResetPeak();
  const Memory before = ReadMemory();
  const Pass large = RunOver(largeFolder, work + "/large-out", Copying());
  struct stat copy {};
  const bool whole = stat((work + "/large-out/001.jpg").c_str(), &copy) == 0 &&
                     copy.st_size == kLargeFileBytes;
  // The reference: the same file read whole into memory, as the copy took it before.
  ResetPeak();
  const Memory beforeRead = ReadMemory();
  const long readBytes = [&] {
    const kob::LinuxFileSystem files;
    const auto bytes = files.ReadWholeFile(largeFolder + "/LARGE.JPG");
    return bytes ? static_cast<long>(bytes->size()) : -1L;
  }();
  const Memory afterRead = ReadMemory();
  const double fileKiB = static_cast<double>(kLargeFileBytes / 1024);
  const auto growth = [fileKiB](const Memory& from, const Memory& to) {
    return static_cast<double>(to.peak - from.peak) / fileKiB;
  };
  std::printf("\none file of %.0f MiB named .jpg (peak reset: %s)\n", fileKiB / 1024.0,
              reset ? "yes" : "no");
  std::printf("  copied (%s):          VmHWM %.1f -> %.1f MiB, growth / file size %.4f\n",
              whole ? "whole" : "NOT WHOLE", MiB(before.peak), MiB(large.samples.back().peak),
              growth(before, large.samples.back()));
  std::printf("  read whole (%s): VmHWM %.1f -> %.1f MiB, growth / file size %.4f\n",
              readBytes == kLargeFileBytes ? "reference" : "read failed", MiB(beforeRead.peak),
              MiB(afterRead.peak), growth(beforeRead, afterRead));
  fs::remove_all(work);
  return converted.failed == 0 && copied.failed == 0 && whole ? 0 : 1;
}
