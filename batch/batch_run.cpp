// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/batch_run.h"

#include <cerrno>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>

#include "picture/jpeg_writer.h"
#include "platform/format_text.h"
#include "platform/path_names.h"

namespace kob {

namespace {

struct Name {
  std::string path;
  bool handedOutBefore = false;  // an untested fallback name given twice
  bool usedUp = false;           // the fallback name: the date's numbers are all taken
};

// As the window's run asks after a picture that could not be read: the card was taken out.
bool FolderOfPictureGone(const std::string& sourcePath, const FileSystem& files) {
  return !files.IsFolder(ParentFolder(sourcePath));
}

// What a failed write leaves in its report: the cause, and whether the copy's read of the source
// failed (its read message shown) rather than the create.
void NoteFailedWrite(PictureReport& report, int cause, const Translation& translate) {
  if (cause == 0) return;
  const std::string create = translate ? translate(kCreateFileMessage) : kCreateFileMessage;
  report.writeError = cause;
  report.sourceUnreadable = !report.messages.empty() &&
                            report.messages.back() !=
                                FormatText(create.c_str(), report.outputPath.c_str());
}

// Writes the prepared picture under its name, or for a dry run says whether the run could; true
// when it was (or would be) written.
bool WriteNamed(const PreparedPicture& prepared, const Name& name, const BatchSettings& settings,
                WorkBuffers& buffers, FileSystem& files, const Translation& translate,
                const StatusCallback& status, PictureReport& report) {
  KeptMessages messages(report.messages, translate);
  // The writer never replaces a file, so a name that exists (a fallback name) would fail.
  if (name.handedOutBefore || (settings.dryRun && files.Exists(name.path))) {
    ShowFormattedMessage(messages, kCreateFileMessage, name.path.c_str());
    NoteFailedWrite(report, EEXIST, translate);
    report.namesUsedUp = name.usedUp;
    return false;
  }
  if (settings.dryRun) {
    if (settings.outputFolderError == 0) return true;
    ShowFormattedMessage(messages, kCreateFileMessage, name.path.c_str());
    NoteFailedWrite(report, settings.outputFolderError, translate);
    return false;
  }
  // The write half says no more than Failed: the reason is the errno it leaves, that of the call
  // that failed (the new-file writer and copy promise it).
  errno = 0;
  const WriteResult result = WritePicture(prepared, name.path, settings.write, buffers, files,
                                          messages, status, &report.warnings);
  if (result != WriteResult::Failed) return true;
  int cause = errno;
  if (cause == 0 && files.Exists(name.path)) cause = EEXIST;  // found taken before the write
  NoteFailedWrite(report, cause, translate);
  report.namesUsedUp = name.usedUp && cause == EEXIST;
  return false;
}

enum class Stage { Waiting, Prepared, Skipped };

}  // namespace

// What the threads of one run and its driver share, behind the one lock.
class RunState {
 public:
  RunState(const std::vector<BatchPicture>& pictures, const BatchSettings& settings,
           OutputNaming& naming, const FileSystem& files, int workers)
      : pictures_(pictures), settings_(settings), naming_(naming), files_(files),
        stages_(pictures.size(), Stage::Waiting), names_(pictures.size()),
        reports_(pictures.size()), done_(pictures.size(), false), workersLeft_(workers) {}

  // The next picture to start, in list order; nullopt once the run is stopped or over. Waits
  // while the run is held.
  std::optional<std::size_t> TakeNext(const std::atomic<bool>* stopRequested) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !held_ || Stopped(stopRequested); });
    if (Stopped(stopRequested) || nextPicture_ >= pictures_.size()) return std::nullopt;
    return nextPicture_++;
  }

  // Records picture k's prepare, names every picture whose turn has come, and waits for k's name.
  std::optional<Name> Prepared(std::size_t k, bool ok) {
    std::unique_lock lock(mutex_);
    stages_[k] = ok ? Stage::Prepared : Stage::Skipped;
    while (nextToName_ < stages_.size() && stages_[nextToName_] != Stage::Waiting) {
      if (stages_[nextToName_] == Stage::Prepared) names_[nextToName_] = NextName(nextToName_);
      ++nextToName_;
    }
    changed_.notify_all();
    if (!ok) return std::nullopt;
    changed_.wait(lock, [&] { return nextToName_ > k; });
    return names_[k];
  }

  void Finish(std::size_t k, PictureReport report) {
    const std::lock_guard lock(mutex_);
    if (report.inputGone) inputGone_ = true;
    if (EndsTheRun(report)) outputFull_ = true;
    reports_[k] = std::move(report);
    done_[k] = true;
    ++doneCount_;
    changed_.notify_all();
  }

  void WorkerEnded() {
    const std::lock_guard lock(mutex_);
    --workersLeft_;
    changed_.notify_all();
  }

  void FindInputGone() {
    const std::lock_guard lock(mutex_);
    inputGone_ = true;
  }

  void Stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

  void Hold(bool held) {
    const std::lock_guard lock(mutex_);
    held_ = held;
    changed_.notify_all();
  }

  void SetStatus(std::size_t k, const std::string& text) {
    const std::lock_guard lock(mutex_);
    if (statusIndex_ && *statusIndex_ > k) return;
    statusIndex_ = k;
    status_ = text;
  }

  std::string status() const {
    const std::lock_guard lock(mutex_);
    return status_;
  }

  // Waits until TakeReports has something to hand on, or doneCount has moved since it last ran.
  bool WaitForChange(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
      return (nextReport_ < done_.size() && done_[nextReport_]) || (workersLeft_ == 0 && !ended_) ||
             doneCount_ != doneAtLastTake_;
    });
  }

  std::vector<PictureReport> TakeReports() {
    std::vector<PictureReport> ready;
    const std::lock_guard lock(mutex_);
    doneAtLastTake_ = doneCount_;
    while (nextReport_ < pictures_.size() && done_[nextReport_]) {
      PictureReport& report = reports_[nextReport_++];
      // After the first picture that found the folder gone, the others under way that failed for
      // the same reason would bring one message each where one says it all.
      if ((summary_.inputGone && report.inputGone) ||
          (summary_.outputError != 0 && EndsTheRun(report))) {
        ++summary_.notConverted;
        continue;
      }
      summary_.inputGone = summary_.inputGone || report.inputGone;
      if (EndsTheRun(report)) summary_.outputError = report.writeError;
      ++(report.written ? summary_.written : summary_.failed);
      if (report.fromDamagedData) ++summary_.fromDamagedData;
      ready.push_back(std::move(report));
    }
    if (workersLeft_ == 0 && !ended_ &&
        (nextReport_ >= pictures_.size() || !done_[nextReport_])) {
      // The pictures are started in list order, so those never started are the last ones.
      ended_ = true;
      summary_.notConverted += static_cast<int>(pictures_.size() - nextReport_);
    }
    return ready;
  }

  int startedCount() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(nextPicture_);
  }
  int doneCount() const {
    const std::lock_guard lock(mutex_);
    return doneCount_;
  }
  bool ended() const {
    const std::lock_guard lock(mutex_);
    return ended_;
  }
  BatchSummary summary() const {
    const std::lock_guard lock(mutex_);
    return summary_;
  }

 private:
  bool Stopped(const std::atomic<bool>* stopRequested) const {
    return stopped_ || inputGone_ || outputFull_ ||
           (stopRequested != nullptr && stopRequested->load());
  }

  // The naming's counter, plus every name handed out so far, so that no two pictures of the run
  // are given one name even before either file exists.
  Name NextName(std::size_t k) {
    const auto taken = [this](const std::string& candidate) {
      return handedOut_.contains(candidate) || files_.Exists(candidate);
    };
    std::string path = naming_.MakeOutputName(pictures_[k].date, settings_.outputFolder,
                                              settings_.prefix, taken);
    const bool fresh = handedOut_.insert(path).second;
    return Name{std::move(path), !fresh, naming_.namesUsedUp};
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  const std::vector<BatchPicture>& pictures_;
  const BatchSettings& settings_;
  OutputNaming& naming_;
  const FileSystem& files_;
  std::set<std::string> handedOut_;
  std::vector<Stage> stages_;
  std::vector<Name> names_;
  std::vector<PictureReport> reports_;
  std::vector<bool> done_;
  std::size_t nextPicture_ = 0;
  std::size_t nextToName_ = 0;
  std::size_t nextReport_ = 0;
  int doneCount_ = 0;
  int workersLeft_;
  int doneAtLastTake_ = 0;
  bool stopped_ = false;
  bool held_ = false;
  // A picture could not be read and its folder is gone: no further picture is started.
  bool inputGone_ = false;
  // A write found the output folder full, read-only or gone: no further picture is started.
  bool outputFull_ = false;
  bool ended_ = false;
  std::optional<std::size_t> statusIndex_;
  std::string status_;
  BatchSummary summary_;
};

bool EndsTheRun(const PictureReport& report) {
  const int error = report.writeError;
  return report.outputGone || error == ENOSPC || error == EDQUOT || error == EROFS;
}

std::vector<BatchPicture> PicturesOf(const SourceList& list) { return PicturesOf(list, 0); }

std::vector<BatchPicture> PicturesOf(const SourceList& list, int first) {
  std::vector<BatchPicture> pictures;
  for (int i = std::max(first, 0); i < list.count(); ++i) {
    pictures.push_back({list.path(i), list.date(i)});
  }
  return pictures;
}

BatchRun::BatchRun(std::vector<BatchPicture> pictures, BatchSettings settings,
                   std::span<const std::unique_ptr<WorkBuffers>> buffers, OutputNaming& naming,
                   FileSystem& files, Translation translate,
                   const std::atomic<bool>* stopRequested)
    : pictures_(std::move(pictures)),
      settings_(std::move(settings)),
      files_(files),
      translate_(std::move(translate)),
      stopRequested_(stopRequested) {
  const std::size_t threadCount = std::min(buffers.size(), pictures_.size());
  state_ = std::make_unique<RunState>(pictures_, settings_, naming, files_,
                                      static_cast<int>(threadCount));
  threads_.reserve(threadCount);
  for (std::size_t t = 0; t < threadCount; ++t) {
    threads_.emplace_back([this, set = buffers[t].get()] { Convert(*set); });
  }
  // No thread at all (no picture or no buffers): the run is over as it starts.
  if (threadCount == 0) state_->TakeReports();
}

BatchRun::~BatchRun() {
  state_->Stop();
  state_->Hold(false);
  threads_.clear();  // joins: the pictures under way finish
}

void BatchRun::Stop() { state_->Stop(); }
void BatchRun::Hold(bool held) { state_->Hold(held); }
std::vector<PictureReport> BatchRun::TakeReports() { return state_->TakeReports(); }
bool BatchRun::WaitForChange(std::chrono::milliseconds timeout) {
  return state_->WaitForChange(timeout);
}
int BatchRun::total() const { return static_cast<int>(pictures_.size()); }
int BatchRun::startedCount() const { return state_->startedCount(); }
int BatchRun::doneCount() const { return state_->doneCount(); }
std::string BatchRun::status() const { return state_->status(); }
bool BatchRun::Ended() const { return state_->ended(); }
BatchSummary BatchRun::summary() const { return state_->summary(); }

void BatchRun::Convert(WorkBuffers& buffers) {
  NoProgress progress;
  while (const std::optional<std::size_t> next = state_->TakeNext(stopRequested_)) {
    const std::size_t k = *next;
    const BatchPicture& picture = pictures_[k];
    PictureReport report;
    report.index = static_cast<int>(k);
    report.sourcePath = picture.sourcePath;
    KeptMessages messages(report.messages, translate_);
    // Only the decode can refuse a picture, so a dry run does no more than decode it, at the
    // scale the run would.
    PrepareOptions prepare = settings_.prepare;
    prepare.decodeOnly = settings_.dryRun;
    const std::optional<PreparedPicture> prepared = PreparePicture(
        picture.sourcePath, picture.date, prepare, buffers, messages, progress, {},
        &report.refusal);
    if (!prepared && FolderOfPictureGone(picture.sourcePath, files_)) {
      report.inputGone = true;
      state_->FindInputGone();
    }
    if (prepared) report.warnings = prepared->warnings;
    const std::optional<Name> name = state_->Prepared(k, prepared.has_value());
    if (name) {
      report.outputPath = name->path;
      const StatusCallback status = [this, k](const std::string& text) {
        state_->SetStatus(k, text);
      };
      report.written =
          WriteNamed(*prepared, *name, settings_, buffers, files_, translate_, status, report);
      report.fromDamagedData = report.written && prepared->fromDamagedData;
      // The byte copy reads the source again: a card taken out after the decode shows here.
      if (!report.written && FolderOfPictureGone(picture.sourcePath, files_)) {
        report.inputGone = true;
      }
      // The output's card taken out: every later picture would be decoded only to fail alike.
      report.outputGone = !report.written && !settings_.dryRun && report.writeError != 0 &&
                          !report.sourceUnreadable && !files_.IsFolder(settings_.outputFolder);
    }
    state_->Finish(k, std::move(report));
  }
  state_->WorkerEnded();
}

BatchSummary RunBatch(std::span<const BatchPicture> pictures, const BatchSettings& settings,
                      std::span<const std::unique_ptr<WorkBuffers>> buffers,
                      const BatchCallbacks& callbacks, FileSystem& files,
                      const Translation& translate) {
  OutputNaming naming;
  BatchRun run(std::vector<BatchPicture>(pictures.begin(), pictures.end()), settings, buffers,
               naming, files, translate, callbacks.stopRequested);
  int shownCount = 0;
  while (true) {
    for (const PictureReport& report : run.TakeReports()) {
      if (callbacks.report) callbacks.report(report);
    }
    const int doneCount = run.doneCount();
    if (doneCount != shownCount && callbacks.progress) callbacks.progress(doneCount, run.total());
    shownCount = doneCount;
    if (run.Ended()) break;
    run.WaitForChange(std::chrono::hours(1));
  }
  return run.summary();
}

}  // namespace kob
