// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The window's run beside kob-batch's on the same card and profile, in one run: the window
// offscreen, its start button clicked and its event loop run as the UI tests do, until the button
// reads "変換開始" again; kob-batch with its default number of jobs. Two cards: 240 copies of the
// 1024 x 768 photograph with gamma and a size change to 640 x 480, and 50 copies of a camera's
// 6000 x 4000 picture (the mosaic mirrored out) with gamma, saturation and 800 x 600. Each
// iteration times one kob-batch run and one window run, one after the other. The counters give
// both times, the window's as a ratio to kob-batch's and to the goal 1.5 x kob-batch + 0.5 s, and
// the longest time the window's event loop was kept from a 10 ms timer during its runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "bench/support/mirrored_mosaic.h"
#include "platform/user_messages.h"
#include "ui/kob_app.h"
#include "ui/kob_view.h"

namespace {

namespace fs = std::filesystem;

const std::string kPhoto = std::string(KOB_BENCH_DATA) + "/photos/photo-1024x768.jpg";
const std::string kMosaic = std::string(KOB_BENCH_DATA) + "/photos/mosaic-4000x3000.jpg";

class SilentMessages final : public kob::UserMessages {
 public:
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void SetPointer(kob::PointerShape) override {}
};

fs::path g_root;

struct Card {
  fs::path folder;
  fs::path profile;
  fs::path windowOut;
  fs::path batchOut;
};

// count copies of picture, PIC00000.JPG on, a minute apart, and a profile with options.
Card MakeCard(const std::string& name, const std::string& picture, int count,
              const std::string& options) {
  Card card{g_root / name, g_root / (name + ".ini"), g_root / (name + "-window"),
            g_root / (name + "-batch")};
  fs::create_directories(card.folder);
  for (int i = 0; i < count; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "PIC%05d.JPG", i);
    const fs::path path = card.folder / file;
    fs::copy_file(picture, path);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(count - i));
  }
  std::ofstream profile(card.profile);
  profile << "[Folder]\nInput=" << card.folder.string() << "\nOutput=" << card.windowOut.string()
          << "\nPrefix=###\n[Options]\n"
          << options;
  return card;
}

double TimeKobBatch(const Card& card) {
  fs::remove_all(card.batchOut);
  const std::string command = std::string("'") + KOB_BATCH + "' --quiet --profile '" +
                              card.profile.string() + "' -o '" + card.batchOut.string() + "' >/dev/null";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const auto end = std::chrono::steady_clock::now();
  if (status != 0) std::fprintf(stderr, "kob-batch ended with %d\n", status);
  return std::chrono::duration<double>(end - start).count();
}

// One run of the window from line 0; the longest lateness of a 10 ms timer goes to lateMs.
double TimeWindow(kob::CKobView& view, const Card& card, double& lateMs) {
  fs::remove_all(card.windowOut);
  view.windowSystem().SetPictureSelection(0);
  auto* start = qobject_cast<QAbstractButton*>(view.windowSystem().Control(kob::ControlId::StartAbort));
  QElapsedTimer sinceTick;
  double longest = 0;
  QTimer probe;
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longest = std::max(longest, static_cast<double>(sinceTick.restart()) - 10);
  });
  const auto begin = std::chrono::steady_clock::now();
  QTest::mouseClick(start, Qt::LeftButton);
  sinceTick.start();
  probe.start();
  while (view.run().running()) QTest::qWait(5);
  const auto end = std::chrono::steady_clock::now();
  probe.stop();
  lateMs = std::max(lateMs, longest);
  return std::chrono::duration<double>(end - begin).count();
}

bool SameFiles(const fs::path& a, const fs::path& b) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(a)) names.push_back(entry.path().filename());
  std::size_t inB = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(b)) ++inB;
  if (names.size() != inB || names.empty()) return false;
  for (const std::string& name : names) {
    std::ifstream fa(a / name, std::ios::binary);
    std::ifstream fb(b / name, std::ios::binary);
    const std::string ba((std::istreambuf_iterator<char>(fa)), {});
    const std::string bb((std::istreambuf_iterator<char>(fb)), {});
    if (ba != bb) return false;
  }
  return true;
}

// A window of its own for every run: its naming counter goes on from one run to the next, as
// the window's does, where kob-batch starts at 1 each time.
void RunCard(benchmark::State& state, const Card& card, int pictures) {
  double batchTotal = 0;
  double windowTotal = 0;
  double lateMs = 0;
  int runs = 0;
  int workers = 0;
  for (auto _ : state) {
    const double batch = TimeKobBatch(card);
    state.PauseTiming();
    kob::CKobApp app(card.profile.string());
    app.InitInstance();
    kob::CKobView& view = *app.view();
    QElapsedTimer waited;
    waited.start();
    while ((!view.run().firstTickDone() || view.previewPending()) && waited.elapsed() < 20000) {
      QTest::qWait(10);
    }
    state.ResumeTiming();
    if (view.sourceList().count() != pictures) {
      state.SkipWithError("the card was not scanned");
      return;
    }
    const double window = TimeWindow(view, card, lateMs);
    state.SetIterationTime(window);
    workers = view.run().workers();
    batchTotal += batch;
    windowTotal += window;
    ++runs;
  }
  if (!SameFiles(card.windowOut, card.batchOut)) {
    state.SkipWithError("the window's files are not kob-batch's");
    return;
  }
  const double batch = batchTotal / runs;
  const double window = windowTotal / runs;
  state.counters["kob_batch_s"] = batch;
  state.counters["window_s"] = window;
  state.counters["window_per_kob_batch"] = window / batch;
  state.counters["window_per_goal"] = window / (1.5 * batch + 0.5);
  state.counters["longest_late_ms"] = lateMs;
  state.counters["workers"] = workers;
}

void BM_WindowRun240Of1024x768(benchmark::State& state) {
  static const Card card = MakeCard("small", kPhoto, 240,
                                    "DoGamma=1\nGamma_R=12\nGamma_B=18\nDoResize=1\nResize=1\n");
  RunCard(state, card, 240);
}
BENCHMARK(BM_WindowRun240Of1024x768)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_WindowRun50Of6000x4000(benchmark::State& state) {
  static const Card card = [] {
    const std::string large = (g_root / "large-6000x4000.jpg").string();
    SilentMessages messages;
    if (!kob::bench::WriteMirroredMosaic(kMosaic, 6000, 4000, large, "", messages)) std::abort();
    return MakeCard("large", large, 50,
                    "DoGamma=1\nGamma_R=12\nGamma_B=18\nDoSaido=1\nSaido=9\nDoResize=1\n"
                    "Resize=0\nMaxPixel=2000000\n");
  }();
  RunCard(state, card, 50);
}
BENCHMARK(BM_WindowRun50Of6000x4000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  char folderTemplate[] = "/tmp/kob-window-run-XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) return 1;
  g_root = folderTemplate;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(g_root);
  return 0;
}
