// The preview as the form computes it, on the 1024 x 768 photograph: a recomputation after a
// correction change (gamma and saturation on, no decode) and a selection (fast decode and
// recomputation), beside the fast decode alone, in one run.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "platform/user_messages.h"
#include "ui/kob_app.h"
#include "ui/kob_view.h"
#include "ui/settings/conversion_settings.h"

namespace {

const std::string kPhoto = std::string(KOB_BENCH_DATA) + "/photos/photo-1024x768.jpg";

class SilentMessages final : public kob::UserMessages {
 public:
  void ShowMessage(const std::string&) override { ++messages; }
  void SetPointer(kob::PointerShape) override {}
  int messages = 0;
};

kob::CKobView* g_view = nullptr;

void BM_FastDecode(benchmark::State& state) {
  kob::PictureBuffer picture;
  picture.Allocate(kob::kDefaultMaxPixel);
  SilentMessages messages;
  for (auto _ : state) {
    if (kob::ReadJpegFile(kPhoto, picture, true, messages) != kob::JpegReadResult::Loaded) {
      state.SkipWithError("the photograph cannot be read");
      break;
    }
  }
}
BENCHMARK(BM_FastDecode)->Unit(benchmark::kMillisecond);

// A correction change: the form reads its lists, rebuilds the gamma tables, samples 320 x 240
// with gamma and saturation and hands the picture to the pane.
void BM_PreviewRecomputation(benchmark::State& state) {
  for (auto _ : state) g_view->RefreshPreview(false);
}
BENCHMARK(BM_PreviewRecomputation)->Unit(benchmark::kMillisecond);

// A click on a line of the picture list: the fast decode, then the same recomputation.
void BM_PreviewSelection(benchmark::State& state) {
  for (auto _ : state) g_view->SelectPicture(0);
}
BENCHMARK(BM_PreviewSelection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);

  // A card holding the photograph, and a profile with gamma and saturation on.
  char folderTemplate[] = "/tmp/kob-bench-XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) return 1;
  const std::filesystem::path root(folderTemplate);
  std::filesystem::create_directories(root / "card");
  std::filesystem::copy_file(kPhoto, root / "card" / "photo.jpg");
  {
    std::ofstream profile(root / "kob.ini");
    profile << "[Folder]\nInput=" << (root / "card").string() << "\nOutput=" << root.string()
            << "\n[Options]\nDoGamma=1\nGamma_R=12\nGamma_B=18\nDoSaido=1\nSaido=9\n";
  }
  int status = 0;
  {
    kob::CKobApp app((root / "kob.ini").string());
    app.InitInstance();
    g_view = app.view();
    QElapsedTimer waited;
    waited.start();
    while (!g_view->run().firstTickDone() && waited.elapsed() < 10000) QTest::qWait(10);
    if (g_view->sourceList().count() != 1 || g_view->buffers().sourcePicture.width() != 1024) {
      status = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
    }
    g_view = nullptr;
  }
  benchmark::Shutdown();
  std::filesystem::remove_all(root);
  return status;
}
