// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "cli/batch_runner.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "batch/output_naming.h"
#include "cli/batch_language.h"
#include "picture/format_text.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace kob {

namespace {

const char kCreateMessage[] = "J６iファイル【%s】を作成できませんでした";

// The messages of one picture, kept until its report is handed on in list order.
class PictureMessages final : public UserMessages {
 public:
  explicit PictureMessages(std::vector<std::string>& messages) : messages_(messages) {}
  void ShowMessage(const std::string& text) override { messages_.push_back(text); }
  void SetPointer(PointerShape) override {}
  std::string TranslateText(const char* source) override { return TranslateBatchText(source); }

 private:
  std::vector<std::string>& messages_;
};

// The bar counts pictures; the steps of one reduction are not shown.
class NoProgress final : public ProgressBar {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
};

// The names of one run: the naming's counter, plus every name handed out so far, so that no two
// pictures of the run are given one name even before either file exists.
class RunNames {
 public:
  explicit RunNames(const BatchSettings& settings) : settings_(settings) {}

  struct Name {
    std::string path;
    bool handedOutBefore = false;  // an untested fallback name given twice
  };

  Name Next(const PictureDate& date) {
    const auto taken = [this](const std::string& candidate) {
      return handedOut_.contains(candidate) || files_.Exists(candidate);
    };
    std::string path =
        naming_.MakeOutputName(date, settings_.outputFolder, settings_.prefix, taken);
    const bool fresh = handedOut_.insert(path).second;
    return Name{std::move(path), !fresh};
  }

 private:
  const BatchSettings& settings_;
  OutputNaming naming_;
  LinuxFileSystem files_;
  std::set<std::string> handedOut_;
};

// The English line after the system's text: what the picture needs and how to give it.
std::string ExplainTooLarge(const PrepareRefusal& refusal, const WorkBuffers& buffers) {
  return "kob-batch: the picture is " + std::to_string(refusal.storedWidth) + " x " +
         std::to_string(refusal.storedHeight) + " pixels and needs MaxPixel=" +
         std::to_string(refusal.pixelsNeeded) + " (now " +
         std::to_string(buffers.sourcePicture.capacity()) +
         "); raise MaxPixel under [Options] in the profile, or give --max-pixels " +
         std::to_string(refusal.pixelsNeeded);
}

// As the window's run asks after a picture that could not be read: the card was taken out.
bool FolderOfPictureGone(const std::string& sourcePath, const FileSystem& files) {
  const std::size_t slash = sourcePath.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0              ? "/"
                                                       : sourcePath.substr(0, slash);
  return !files.IsFolder(folder);
}

// The English line after the system's message of a failed write: the system's reason, cause an
// errno. The copy's failed read of the source shows the read message instead of the create one.
void ExplainFailedWrite(std::vector<std::string>& messages, const std::string& sourcePath,
                        const std::string& outputPath, int cause) {
  if (cause == 0) return;
  const bool created =
      messages.empty() ||
      messages.back() == FormatText(TranslateBatchText(kCreateMessage).c_str(), outputPath.c_str());
  messages.push_back("kob-batch: cannot " +
                     (created ? "write " + outputPath : "read " + sourcePath) + ": " +
                     std::strerror(cause));
}

// Writes the prepared picture under its name, or for a dry run says whether the run could; true
// when it was (or would be) written.
bool WriteNamed(const PreparedPicture& prepared, const RunNames::Name& name,
                const BatchSettings& settings, WorkBuffers& buffers, FileSystem& files,
                Clock& clock, std::vector<std::string>& messageTexts) {
  PictureMessages messages(messageTexts);
  // The writer never replaces a file, so a name that exists (a fallback name) would fail.
  if (name.handedOutBefore || (settings.dryRun && files.Exists(name.path))) {
    ShowFormattedMessage(messages, kCreateMessage, name.path.c_str());
    ExplainFailedWrite(messageTexts, prepared.sourcePath, name.path, EEXIST);
    return false;
  }
  if (settings.dryRun) {
    if (settings.outputFolderError == 0) return true;
    ShowFormattedMessage(messages, kCreateMessage, name.path.c_str());
    ExplainFailedWrite(messageTexts, prepared.sourcePath, name.path, settings.outputFolderError);
    return false;
  }
  // The write half says no more than Failed: the reason is the errno it leaves, that of the call
  // that failed (the new-file writer and copy promise it).
  errno = 0;
  const WriteResult result = WritePicture(prepared, name.path, settings.write, buffers, files,
                                          messages, [](const std::string&) {}, clock);
  if (result != WriteResult::Failed) return true;
  int cause = errno;
  if (cause == 0 && files.Exists(name.path)) cause = EEXIST;  // found taken before the write
  ExplainFailedWrite(messageTexts, prepared.sourcePath, name.path, cause);
  return false;
}

enum class Stage { Waiting, Prepared, Skipped };

// What the threads share. Every field is guarded by mutex.
class SharedRun {
 public:
  SharedRun(std::span<const BatchPicture> pictures, const BatchSettings& settings, int workers)
      : names(pictures.size()), reports(pictures.size()), done(pictures.size(), false),
        workersLeft(workers), pictures_(pictures), names_(settings),
        stages_(pictures.size(), Stage::Waiting) {}

  // Records picture k's prepare and names every picture whose turn has come.
  void Prepared(std::size_t k, bool ok) {
    stages_[k] = ok ? Stage::Prepared : Stage::Skipped;
    while (nextToName_ < stages_.size() && stages_[nextToName_] != Stage::Waiting) {
      if (stages_[nextToName_] == Stage::Prepared) {
        names[nextToName_] = names_.Next(pictures_[nextToName_].date);
      }
      ++nextToName_;
    }
    changed.notify_all();
  }
  bool Named(std::size_t k) const { return nextToName_ > k; }

  void Finish(std::size_t k, PictureReport report) {
    reports[k] = std::move(report);
    done[k] = true;
    ++doneCount;
    changed.notify_all();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<RunNames::Name> names;  // of the pictures named so far
  std::vector<PictureReport> reports;
  std::vector<bool> done;
  int doneCount = 0;
  int workersLeft;
  // A picture could not be read and its folder is gone: no further picture is started.
  std::atomic<bool> inputGone{false};

 private:
  std::span<const BatchPicture> pictures_;
  RunNames names_;
  std::vector<Stage> stages_;
  std::size_t nextToName_ = 0;
};

void ConvertPictures(std::span<const BatchPicture> pictures, const BatchSettings& settings,
                     WorkBuffers& buffers, std::atomic<std::size_t>& nextPicture,
                     const std::atomic<bool>* stopRequested, SharedRun& shared) {
  LinuxFileSystem files;
  SystemClock clock;
  NoProgress progress;
  // The pictures are taken in list order, so after a stop the ones never started are the last.
  while ((stopRequested == nullptr || !stopRequested->load()) && !shared.inputGone.load()) {
    const std::size_t k = nextPicture++;
    if (k >= pictures.size()) break;
    const BatchPicture& picture = pictures[k];
    PictureReport report;
    report.index = static_cast<int>(k);
    report.sourcePath = picture.sourcePath;
    PictureMessages messages(report.messages);
    // Only the decode can refuse a picture, so a dry run does no more than decode it, at the
    // scale the run would.
    PrepareOptions prepare = settings.prepare;
    prepare.decodeOnly = settings.dryRun;
    PrepareRefusal refusal;
    const std::optional<PreparedPicture> prepared = PreparePicture(
        picture.sourcePath, picture.date, prepare, buffers, messages, progress, {}, &refusal);
    if (refusal.tooLarge) messages.ShowMessage(ExplainTooLarge(refusal, buffers));
    if (!prepared && FolderOfPictureGone(picture.sourcePath, files)) {
      report.inputGone = true;
      shared.inputGone = true;
    }

    std::unique_lock lock(shared.mutex);
    shared.Prepared(k, prepared.has_value());
    if (!prepared) {
      shared.Finish(k, std::move(report));
      continue;
    }
    shared.changed.wait(lock, [&] { return shared.Named(k); });
    const RunNames::Name name = shared.names[k];
    lock.unlock();

    report.outputPath = name.path;
    report.written = WriteNamed(*prepared, name, settings, buffers, files, clock, report.messages);
    report.fromDamagedData = report.written && prepared->fromDamagedData;
    // The byte copy reads the source again: a card taken out after the decode shows here.
    if (!report.written && FolderOfPictureGone(picture.sourcePath, files)) {
      report.inputGone = true;
      shared.inputGone = true;
    }
    lock.lock();
    shared.Finish(k, std::move(report));
  }
  const std::lock_guard lock(shared.mutex);
  --shared.workersLeft;
  shared.changed.notify_all();
}

}  // namespace

BatchSettings MakeBatchSettings(const ConversionSettings& settings, const WindowSystem& window) {
  const FormValues values = ReadFormValues(window);
  BatchSettings batch;
  batch.outputFolder = settings.outputFolder;
  batch.prefix = settings.prefix;
  batch.prepare.doGamma = settings.doGamma != 0;
  batch.prepare.gammaRed = values.gammaRed;
  batch.prepare.gammaGreen = values.gammaGreen;
  batch.prepare.gammaBlue = values.gammaBlue;
  batch.prepare.doResize = settings.doResize != 0;
  batch.prepare.targetWidth = values.targetWidth;
  batch.prepare.autoRotate = settings.autoRotate != 0;
  batch.prepare.keepExif = settings.keepExif != 0;
  batch.prepare.willReencode =
      settings.doGamma != 0 || settings.doSaido != 0 || settings.doQuality != 0;
  batch.write.doGamma = settings.doGamma != 0;
  batch.write.doSaido = settings.doSaido != 0;
  batch.write.doQuality = settings.doQuality != 0;
  batch.write.texts = CommentTexts(values.texts, batch.write.doGamma, batch.write.doSaido,
                                   batch.write.doQuality);
  batch.write.copyPause = false;
  batch.write.keepExif = settings.keepExif != 0;
  batch.write.keepLocation = settings.keepLocation != 0;
  return batch;
}

std::vector<BatchPicture> PicturesOf(const SourceList& list) {
  std::vector<BatchPicture> pictures;
  pictures.reserve(static_cast<std::size_t>(list.count()));
  for (int i = 0; i < list.count(); ++i) pictures.push_back({list.path(i), list.date(i)});
  return pictures;
}

BatchSummary RunBatch(std::span<const BatchPicture> pictures, const BatchSettings& settings,
                      std::span<const std::unique_ptr<WorkBuffers>> buffers,
                      const BatchCallbacks& callbacks) {
  BatchSummary summary;
  if (pictures.empty() || buffers.empty()) return summary;
  const std::size_t threadCount = std::min(buffers.size(), pictures.size());
  SharedRun shared(pictures, settings, static_cast<int>(threadCount));
  std::atomic<std::size_t> nextPicture{0};
  std::vector<std::jthread> threads;
  threads.reserve(threadCount);
  for (std::size_t t = 0; t < threadCount; ++t) {
    threads.emplace_back(ConvertPictures, pictures, std::cref(settings), std::ref(*buffers[t]),
                         std::ref(nextPicture), callbacks.stopRequested, std::ref(shared));
  }

  // Hands the reports on in list order as they become complete; the progress moves with every
  // picture finished, in any order.
  std::size_t nextReport = 0;
  int shownCount = 0;
  std::unique_lock lock(shared.mutex);
  while (nextReport < pictures.size()) {
    shared.changed.wait(lock, [&] {
      return shared.done[nextReport] || shared.doneCount != shownCount ||
             shared.workersLeft == 0;
    });
    if (!shared.done[nextReport] && shared.workersLeft == 0) break;  // stopped
    const int doneCount = shared.doneCount;
    shownCount = doneCount;
    std::vector<PictureReport> ready;
    while (nextReport < pictures.size() && shared.done[nextReport]) {
      ready.push_back(std::move(shared.reports[nextReport]));
      ++nextReport;
    }
    lock.unlock();
    for (const PictureReport& report : ready) {
      // After the first picture that found the folder gone, the others under way that failed for
      // the same reason would bring one message each where the window shows one in all.
      if (summary.inputGone && report.inputGone) {
        ++summary.notConverted;
        continue;
      }
      summary.inputGone = summary.inputGone || report.inputGone;
      ++(report.written ? summary.written : summary.failed);
      if (report.fromDamagedData) ++summary.fromDamagedData;
      if (callbacks.report) callbacks.report(report);
    }
    if (callbacks.progress) callbacks.progress(doneCount, static_cast<int>(pictures.size()));
    lock.lock();
  }
  summary.notConverted += static_cast<int>(pictures.size() - nextReport);
  return summary;
}

}  // namespace kob
