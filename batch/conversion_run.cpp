// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/conversion_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch/buffer_sets.h"
#include "batch/run_options.h"
#include "batch/too_large_message.h"
#include "picture/jpeg_writer.h"
#include "platform/format_text.h"

namespace kob {

namespace {

constexpr const char* kStartText = "変換開始";
constexpr const char* kAbortText = "中断";
constexpr const char* kWritingText = "画像出力中";
constexpr std::int64_t kRestartGuardSeconds = 2;
constexpr const char* kNamesUsedUpReason = "この日付のファイル名はすべて使われています";
constexpr const char* kRunEndedMessage = "変換を中止しました。残りの%d個の画像は変換されていません";
constexpr const char* kSameFolderMessage =
    "変換ファイルの格納フォルダが、画像のあるフォルダと同じです。別のフォルダを選んでください";

// The window tells the readers' and the writer's reasons where kob-batch does, on the standard
// error stream: one line for the picture, with its name, as its report comes in list order.
void TellReasons(const PictureReport& report) {
  std::vector<std::string> reasons = report.warnings;
  if (!report.refusal.reason.empty()) reasons.insert(reasons.begin(), report.refusal.reason);
  if (reasons.empty()) return;
  std::string line = "kob: " + report.sourcePath + ": " + reasons.front();
  for (std::size_t i = 1; i < reasons.size(); ++i) line += "; " + reasons[i];
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

ConversionRun::ConversionRun(WindowSystem& window, FileSystem& files, Clock& clock,
                             ConversionSettings& settings, SourceList& list,
                             OutputNaming& naming, RunHost& host)
    : window_(window),
      files_(files),
      clock_(clock),
      settings_(settings),
      list_(list),
      naming_(naming),
      host_(host),
      workers_(ProcessorCount()) {}

ConversionRun::~ConversionRun() { EndAndWait(); }

void ConversionRun::OnTimer() {
  if (!firstTickDone_) {
    // Marked first: a tick inside the limit message of the scan must not scan again.
    firstTickDone_ = true;
    ScanPictures();
    // A card not inserted or a folder renamed since the last start: an empty list alone would
    // not say why. A later rescan comes from the user's own choice of folder and needs no word,
    // nor does the default of a first start, which the user never chose.
    if (settings_.inputFolderChosen && !FolderExists(settings_.inputFolder)) {
      ShowFormattedMessage(window_, "フォルダ【%s】が見つかりません",
                           settings_.inputFolder.c_str());
    }
    if (list_.count() > 0) {
      window_.SetPictureSelection(0);
      host_.SelectPicture(0);
    }
    window_.SetFocus(ControlId::PictureList);
    selectionChanged_ = false;
  }
  if (selectionChanged_) OnPictureSelChange();
  if (engine_ && !showingMessages_) ShowRunProgress();
}

int ConversionRun::LineOf(const PictureReport& report) const {
  const int line = firstLine_ + report.index;
  if (line < 0 || line >= list_.count() || list_.path(line) != report.sourcePath) return -1;
  return line;
}

std::vector<std::string> ConversionRun::MessagesOf(const PictureReport& report) const {
  std::vector<std::string> messages = report.messages;
  if (report.refusal.tooLarge) {
    // The message names no file: its second line says which, how large, and what would take it.
    const std::string tooLarge = window_.TranslateText(kTooLargeMessage);
    for (std::string& text : messages) {
      if (text != tooLarge) continue;
      text += '\n';
      text += TooLargeDetail(window_, report.sourcePath, report.refusal.storedWidth,
                             report.refusal.storedHeight, report.refusal.pixelsNeeded);
    }
  }
  if (report.writeError == 0) return messages;
  // After the message of a failed write, the system's reason on a line of its own.
  const std::string created =
      FormatText(window_.TranslateText(kCreateFileMessage).c_str(), report.outputPath.c_str());
  for (std::string& text : messages) {
    if (text != created) continue;
    text += '\n';
    text += report.namesUsedUp ? window_.TranslateText(kNamesUsedUpReason)
                               : std::string(std::strerror(report.writeError));
  }
  return messages;
}

void ConversionRun::ShowMessages(const std::vector<std::string>& messages) {
  if (messages.empty()) return;
  // One at a time, in list order; while one is open no picture is started, and the ticks
  // inside its message loop leave the run alone.
  showingMessages_ = true;
  engine_->Hold(true);
  for (const std::string& message : messages) {
    window_.ShowMessage(message);
    if (!engine_) break;  // the window closed inside the message: the run ended with it
  }
  showingMessages_ = false;
  if (engine_) engine_->Hold(false);
}

void ConversionRun::ShowRunProgress() {
  int lastWritten = -1;
  for (const PictureReport& report : engine_->TakeReports()) {
    const int line = LineOf(report);
    if (line >= 0) lastReportedLine_ = line;
    if (report.written && line >= 0) lastWritten = line;
    std::vector<std::string> messages = MessagesOf(report);
    TellReasons(report);
    if (ending_) {
      // After a write that ends the run: counted, and told after its message.
      if (report.written) ++ending_->writtenAfter;
      ending_->later.insert(ending_->later.end(), messages.begin(), messages.end());
    } else if (EndsTheRun(report)) {
      // A full, read-only or vanished output folder: its message also says how many pictures were left,
      // known once the pictures under way are done.
      ending_ = EndingWrite{report.index, std::move(messages), {}, 0};
    } else {
      ShowMessages(messages);
      if (!engine_) return;
    }
  }
  // At most once a tick: the list and the preview follow the picture last written.
  if (lastWritten >= 0) {
    lastWriteDone_ = clock_.NowSeconds();
    window_.SetPictureSelection(lastWritten);
    host_.SelectPicture(lastWritten);
  }
  window_.SetProgressPosition(engine_->doneCount());
  const std::string status = engine_->status();
  if (!status.empty()) window_.SetControlText(ControlId::StatusOverlay, status);
  if (!engine_->Ended()) return;
  if (ending_) {
    EndingWrite ending = std::move(*ending_);
    ending_.reset();
    const int left = engine_->total() - ending.index - 1 - ending.writtenAfter;
    if (!ending.messages.empty()) {
      ending.messages.back() += '\n';
      ending.messages.back() += FormatText(window_.TranslateText(kRunEndedMessage).c_str(), left);
    }
    ending.messages.insert(ending.messages.end(), ending.later.begin(), ending.later.end());
    ShowMessages(ending.messages);
    if (!engine_) return;
  }
  EndRun();
}

void ConversionRun::EndRun() {
  engine_.reset();
  stopping_ = false;
  lastWriteDone_ = clock_.NowSeconds();
  // The line of the last picture done, as the list showed the run's last step.
  if (lastReportedLine_ >= 0 && lastReportedLine_ != window_.PictureSelection()) {
    window_.SetPictureSelection(lastReportedLine_);
    host_.SelectPicture(lastReportedLine_);
  }
  window_.ShowControl(ControlId::StatusOverlay, false);
  window_.SetPointer(PointerShape::Arrow);
  window_.SetProgressPosition(0);
  window_.SetControlText(ControlId::StartAbort, kStartText);
}

void ConversionRun::EndAndWait() {
  if (!engine_) return;
  engine_->Stop();
  engine_.reset();  // joins: the pictures under way are written whole or not at all
  stopping_ = false;
}

bool ConversionRun::WaitForRunProgress(std::chrono::milliseconds timeout) {
  return engine_ && engine_->WaitForChange(timeout);
}

int ConversionRun::startedCount() const { return engine_ ? engine_->startedCount() : 0; }
int ConversionRun::doneCount() const { return engine_ ? engine_->doneCount() : 0; }

void ConversionRun::OnPictureSelChange() {
  const int sel = window_.PictureSelection();
  if (sel < 0 || sel >= list_.count()) {
    selectionChanged_ = false;
    return;
  }
  if (!files_.Exists(list_.path(sel))) {
    host_.OnBrowseInput();  // the folder changed: it rescans and shows line 0
    return;
  }
  host_.SelectPicture(sel);
  selectionChanged_ = false;
}

void ConversionRun::OnStartAbort() {
  window_.SetFocus(ControlId::PictureList);
  host_.SaveSettings();
  if (engine_) {
    // No picture is started after the press; the button comes back when the last is done.
    stopping_ = true;
    engine_->Stop();
    return;
  }
  if (!FolderExists(settings_.outputFolder) && !files_.MakeFolder(settings_.outputFolder)) {
    // The text says "this folder": the second line says which one.
    window_.ShowMessage(window_.TranslateText("親フォルダがないため、このフォルダを作成できません") +
                        '\n' +
                        FormatText(window_.TranslateText("フォルダ【%s】").c_str(),
                                   settings_.outputFolder.c_str()));
    return;
  }
  // Files written into the folder of the pictures would be converted again at every run.
  if (IsFolderOfThePictures(settings_.outputFolder, settings_.inputFolder, list_, files_)) {
    ShowFormattedMessage(window_, kSameFolderMessage);
    return;
  }
  // What a run killed on a card without hard links left: hidden temporaries, empty placeholders.
  if (const int unfinished = files_.RemoveUnfinishedFiles(settings_.outputFolder); unfinished > 0) {
    ShowFormattedMessage(window_, "前回の変換で書きかけのまま残ったファイルを%d個削除しました",
                         unfinished);
  }
  const int sel = window_.PictureSelection();
  if (sel < 0 || sel >= list_.count()) return;
  // A click just after a run ended (its last line selected) must not convert that picture again.
  // A clock set back since the last write is no such click: the button would stay dead for as
  // long as the clock was set back.
  const std::int64_t now = clock_.NowSeconds();
  if (list_.count() - sel == 1 && lastWriteDone_ && now >= *lastWriteDone_ &&
      now < *lastWriteDone_ + kRestartGuardSeconds) {
    return;
  }
  // Taken at the first run and kept; more only for a run of more pictures than there are sets.
  const int wanted = std::min(workers_, list_.count() - sel);
  if (buffers_.size() < static_cast<std::size_t>(wanted)) {
    buffers_.clear();  // the old sets go before the new ones are taken
    buffers_ = AllocateBufferSets(wanted, wanted, settings_.maxPixel);
    if (buffers_.empty()) return;
  }
  // The run takes its folders and options now: a change in the form applies to the next run.
  firstLine_ = sel;
  lastReportedLine_ = -1;
  ending_.reset();
  stopping_ = false;
  engine_ = std::make_unique<BatchRun>(
      PicturesOf(list_, sel), MakeBatchSettings(settings_, window_), buffers_, naming_, files_,
      [this](const char* source) { return window_.TranslateText(source); });
  window_.SetProgressRange(list_.count() - sel);
  window_.SetProgressPosition(0);
  window_.SetControlText(ControlId::StatusOverlay, kWritingText);
  window_.ShowControl(ControlId::StatusOverlay, true);
  window_.SetPointer(PointerShape::AppStarting);
  window_.SetControlText(ControlId::StartAbort, kAbortText);
}

void ConversionRun::ScanPictures() {
  ::kob::ScanPictures(list_, settings_.inputFolder, files_, window_,
                      settings_.dateSource == 1 ? DateSource::ExifDateTaken
                                                : DateSource::FileCreation);
}

bool ConversionRun::IsFolderUnchanged() const {
  return ::kob::IsFolderUnchanged(list_, settings_.inputFolder, files_);
}

bool ConversionRun::FolderExists(const std::string& path) const {
  if (path.empty()) return false;
  // "out/" names the folder "out"; "/" itself is the root.
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return files_.IsFolder(folder);
}

bool ConversionRun::IsListIdle() const {
  return list_.count() > 0 && !engine_;
}

}  // namespace kob
