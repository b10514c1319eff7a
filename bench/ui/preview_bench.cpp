// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The preview as the form computes it, on the 1024 x 768 photograph: a recomputation after a
// correction change (gamma and saturation on, no decode) and a selection (fast decode and
// recomputation), beside the fast decode alone, in one run. The same for a camera's 6000 x 4000
// picture (the mosaic mirrored out), whose fast decode is at the smallest DCT scale still filling
// the preview: its selection is measured against the photograph's fast decode, and its decode
// alone with the preview's options shows how much of the selection the decode is. And the same
// large picture carrying a preview of itself as an MPF second image, as cameras store one, at
// both ends of the common sizes (1920 x 1280 and 1620 x 1080): its selection decodes that
// preview instead. And a phone's 12-megapixel HEIC picture (4032 x 3024, made from the mosaic by
// libheif's encoder, with the 320 x 240 thumbnail phones store), whose selection decodes that
// thumbnail: measured against the photograph's selection, beside the preview's decode of it alone
// and libheif's own decode of that thumbnail, the floor of its selection.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <libheif/heif.h>

#include "batch/conversion.h"
#include "batch/preview_decode.h"
#include "bench/support/mirrored_mosaic.h"
#include "bench/support/mosaic_heic.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "picture/preview_renderer.h"
#include "platform/user_messages.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "ui/kob_app.h"
#include "ui/kob_view.h"
#include "settings/conversion_settings.h"

namespace {

const std::string kPhoto = std::string(KOB_BENCH_DATA) + "/photos/photo-1024x768.jpg";
const std::string kMosaic = std::string(KOB_BENCH_DATA) + "/photos/mosaic-4000x3000.jpg";
constexpr int kLargeWidth = 6000;
constexpr int kLargeHeight = 4000;
constexpr int kPhoneWidth = 4032;
constexpr int kPhoneHeight = 3024;
constexpr int kPhoneThumbnailBox = 320;
struct CarriedPreview {
  int width;
  int height;
  std::string path;  // the large picture carrying it
  int index = -1;
};
CarriedPreview g_carried[] = {{1920, 1280, {}}, {1620, 1080, {}}};

class SilentMessages final : public kob::UserMessages {
 public:
  void ShowMessage(const std::string&) override { ++messages; }
  void SetPointer(kob::PointerShape) override {}
  int messages = 0;
};

kob::CKobView* g_view = nullptr;

// A selection as the window makes it: the decode on the preview's thread, then the
// recomputation on the window's once the decode is in. The window's thread sleeps in its event
// loop meanwhile, as a window's does, rather than take a processor from the decode.
void Select(int index) {
  g_view->SelectPicture(index);
  while (g_view->previewPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
int g_photoIndex = -1;  // the lines of the two pictures in the picture list
int g_largeIndex = -1;
int g_phoneIndex = -1;
std::string g_largePath;
std::string g_phonePath;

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
  Select(g_photoIndex);
  for (auto _ : state) g_view->RefreshPreview(false);
}
BENCHMARK(BM_PreviewRecomputation)->Unit(benchmark::kMillisecond);

// A click on a line of the picture list: the fast decode, then the same recomputation.
void BM_PreviewSelection(benchmark::State& state) {
  for (auto _ : state) Select(g_photoIndex);
}
BENCHMARK(BM_PreviewSelection)->Unit(benchmark::kMillisecond);

// The large picture's decode alone, with the options the form's preview decode gives it.
void BM_FastDecodeLarge6000x4000(benchmark::State& state) {
  kob::PictureBuffer picture;
  picture.Allocate(kob::kDefaultMaxPixel);
  SilentMessages messages;
  kob::JpegReadOptions options;
  options.fast = true;
  options.minimumWidth = kob::PreviewRenderer::kWidth;
  options.minimumHeight = kob::PreviewRenderer::kHeight;
  options.fullSizeUpToWidth = kob::kLadderSourceWidth;
  for (auto _ : state) {
    if (kob::ReadJpegFile(g_largePath, picture, options, messages) !=
        kob::JpegReadResult::Loaded) {
      state.SkipWithError("the large picture cannot be read");
      break;
    }
  }
  state.SetLabel(std::to_string(picture.width()) + "x" + std::to_string(picture.height()));
}
BENCHMARK(BM_FastDecodeLarge6000x4000)->Unit(benchmark::kMillisecond);

// A correction change while the large picture is shown: the same work as for the photograph,
// sampled from its reduced decode.
void BM_PreviewRecomputationLarge6000x4000(benchmark::State& state) {
  Select(g_largeIndex);
  for (auto _ : state) g_view->RefreshPreview(false);
}
BENCHMARK(BM_PreviewRecomputationLarge6000x4000)->Unit(benchmark::kMillisecond);

// A click on the large picture's line: its reduced-scale fast decode, then the recomputation.
void BM_PreviewSelectionLarge6000x4000(benchmark::State& state) {
  for (auto _ : state) Select(g_largeIndex);
}
BENCHMARK(BM_PreviewSelectionLarge6000x4000)->Unit(benchmark::kMillisecond);

// A click on the phone's HEIC picture: its thumbnail's decode, then the recomputation.
void BM_PreviewSelectionHeic4032x3024(benchmark::State& state) {
  for (auto _ : state) Select(g_phoneIndex);
}
// libheif decodes on a thread of its own and libde265 on another: the processor time of the whole
// process says what the selection costs; the time also holds the hand-overs between them.
BENCHMARK(BM_PreviewSelectionHeic4032x3024)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
// The preview's decode of the phone's picture alone, as its selection makes it on the preview's
// thread: what the selection costs before the pane is drawn.
void BM_PreviewDecodeHeic4032x3024(benchmark::State& state) {
  kob::PictureBuffer picture;
  picture.Allocate(kob::kDefaultMaxPixel);
  SilentMessages messages;
  int orientation = 1;
  for (auto _ : state) {
    if (kob::DecodePreviewPicture(g_phonePath, true, picture, messages, orientation) !=
        kob::JpegReadResult::Loaded) {
      state.SkipWithError("the HEIC picture cannot be read");
      break;
    }
  }
  state.SetLabel(std::to_string(picture.width()) + "x" + std::to_string(picture.height()));
}
BENCHMARK(BM_PreviewDecodeHeic4032x3024)->Unit(benchmark::kMillisecond);

// libheif alone decoding the same thumbnail to interleaved red, green and blue: the floor of the
// two above, all of it libde265's decode and libheif's colour conversion.
void BM_BareThumbnailDecodeHeic4032x3024(benchmark::State& state) {
  for (auto _ : state) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* primary = nullptr;
    heif_image_handle* thumbnail = nullptr;
    heif_item_id id = 0;
    heif_image* image = nullptr;
    const bool decoded =
        heif_context_read_from_file(context, g_phonePath.c_str(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &primary).code == heif_error_Ok &&
        heif_image_handle_get_list_of_thumbnail_IDs(primary, &id, 1) == 1 &&
        heif_image_handle_get_thumbnail(primary, id, &thumbnail).code == heif_error_Ok &&
        heif_decode_image(thumbnail, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          nullptr).code == heif_error_Ok;
    if (image != nullptr) heif_image_release(image);
    if (thumbnail != nullptr) heif_image_handle_release(thumbnail);
    if (primary != nullptr) heif_image_handle_release(primary);
    heif_context_free(context);
    if (!decoded) {
      state.SkipWithError("libheif cannot decode the thumbnail");
      break;
    }
  }
}
BENCHMARK(BM_BareThumbnailDecodeHeic4032x3024)->Unit(benchmark::kMillisecond);
// The photograph's selection measured in the same way, to compare with.
BENCHMARK(BM_PreviewSelection)->Name("BM_PreviewSelectionProcessTime")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A click on the line of the large picture that carries its own preview
// (BM_PreviewSelectionLargeWithMpfPreview6000x4000/<the preview's width>).
void BM_PreviewSelectionLargeWithMpfPreview6000x4000(benchmark::State& state) {
  const CarriedPreview& carried = g_carried[state.range(0)];
  for (auto _ : state) Select(carried.index);
  state.SetLabel(std::to_string(carried.width) + "x" + std::to_string(carried.height));
}
BENCHMARK(BM_PreviewSelectionLargeWithMpfPreview6000x4000)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The large picture with the mosaic at the preview's size appended as its MPF large thumbnail.
bool WriteCarryingPreviews(const std::filesystem::path& root) {
  for (CarriedPreview& carried : g_carried) {
    const std::string size = std::to_string(carried.width) + "x" + std::to_string(carried.height);
    const std::string preview = (root / ("preview-" + size + ".jpg")).string();
    SilentMessages messages;
    if (!kob::bench::WriteMirroredMosaic(kMosaic, carried.width, carried.height, preview, "",
                                         messages)) {
      return false;
    }
    carried.path = (root / "card" / ("large-with-preview-" + size + ".jpg")).string();
    if (!kob::test::WriteBytes(carried.path,
                               kob::test::WithMpfImage(kob::test::ReadBytes(g_largePath),
                                                       kob::test::ReadBytes(preview)))) {
      return false;
    }
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);

  // A card holding the photograph and the large picture, and a profile with gamma and saturation
  // on.
  char folderTemplate[] = "/tmp/kob-bench-XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) return 1;
  const std::filesystem::path root(folderTemplate);
  std::filesystem::create_directories(root / "card");
  std::filesystem::copy_file(kPhoto, root / "card" / "photo.jpg");
  g_largePath = (root / "card" / "large-6000x4000.jpg").string();
  {
    SilentMessages messages;
    if (!kob::bench::WriteMirroredMosaic(kMosaic, kLargeWidth, kLargeHeight, g_largePath, "",
                                         messages) ||
        !WriteCarryingPreviews(root)) {
      std::filesystem::remove_all(root);
      return 1;
    }
  }
  g_phonePath = (root / "card" / "IMG_0001.HEIC").string();
  {
    SilentMessages messages;
    if (!kob::bench::WriteMosaicHeic(kMosaic, kPhoneWidth, kPhoneHeight, kPhoneThumbnailBox,
                                     g_phonePath, messages)) {
      std::filesystem::remove_all(root);
      return 1;
    }
  }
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
    const kob::SourceList& list = g_view->sourceList();
    for (int i = 0; i < list.count(); ++i) {
      int* index = list.path(i) == g_largePath   ? &g_largeIndex
                   : list.path(i) == g_phonePath ? &g_phoneIndex
                                                 : &g_photoIndex;
      for (CarriedPreview& carried : g_carried) {
        if (list.path(i) == carried.path) index = &carried.index;
      }
      *index = i;
    }
    // Each picture must reach the preview's buffer at the size its decode is meant to give.
    auto shows = [](int index, int width) {
      Select(index);
      return g_view->buffers().sourcePicture.width() == width;
    };
    // A carried preview is decoded at 2 / 8, the smallest scale still filling the pane.
    bool carriedShown = true;
    for (const CarriedPreview& carried : g_carried) {
      carriedShown = carriedShown && carried.index >= 0 && shows(carried.index, carried.width / 4);
    }
    if (list.count() != 5 || g_photoIndex < 0 || g_largeIndex < 0 || g_phoneIndex < 0 ||
        !carriedShown || !shows(g_largeIndex, 750) || !shows(g_phoneIndex, kPhoneThumbnailBox) ||
        !shows(g_photoIndex, 1024)) {
      std::fprintf(stderr, "the card's five pictures are not shown as expected\n");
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
