// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/conversion_run.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/run_options.h"
#include "picture/format_text.h"

namespace kob {

namespace {

constexpr const char* kStartText = "変換開始";
constexpr const char* kAbortText = "中断";
constexpr std::int64_t kRestartGuardSeconds = 2;
constexpr const char* kCreateMessage = "J６iファイル【%s】を作成できませんでした";
constexpr const char* kNamesUsedUpReason = "この日付のファイル名はすべて使われています";
constexpr const char* kRunEndedMessage = "変換を中止しました。残りの%d個の画像は変換されていません";
constexpr const char* kSameFolderMessage =
    "変換ファイルの格納フォルダが、画像のあるフォルダと同じです。別のフォルダを選んでください";

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The messages of a write, held until it is known why it failed; then shown.
class HeldMessages final : public UserMessages {
 public:
  explicit HeldMessages(UserMessages& shown) : shown_(shown) {}
  void ShowMessage(const std::string& text) override { texts.push_back(text); }
  void SetPointer(PointerShape shape) override { shown_.SetPointer(shape); }
  std::string TranslateText(const char* source) override { return shown_.TranslateText(source); }

  std::vector<std::string> texts;

 private:
  UserMessages& shown_;
};

}  // namespace

ConversionRun::ConversionRun(WindowSystem& window, FileSystem& files, Clock& clock,
                             ConversionSettings& settings, SourceList& list,
                             OutputNaming& naming, WorkBuffers& buffers, RunHost& host)
    : window_(window),
      files_(files),
      clock_(clock),
      settings_(settings),
      list_(list),
      naming_(naming),
      buffers_(buffers),
      host_(host) {}

void ConversionRun::OnTimer() {
  if (!firstTickDone_) {
    // Marked first: a tick inside the limit message of the scan must not scan again.
    firstTickDone_ = true;
    ScanPictures();
    // A card not inserted or a folder renamed since the last start: an empty list alone would
    // not say why. A later rescan comes from the user's own choice of folder and needs no word.
    if (!FolderExists(settings_.inputFolder)) {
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
  if (!running_ || busy_) return;

  if (prepared_) {
    const bool goOn = WriteStep(preparedIndex_);
    prepared_ = false;
    preparedPicture_.reset();
    if (!goOn || nextIndex_ >= list_.count()) EndRun();
    return;
  }
  if (nextIndex_ >= list_.count()) {
    // A rescan emptied the list, or shortened it, under the run: nothing is left to prepare.
    EndRun();
    return;
  }
  const int index = nextIndex_;
  PrepareStep(index);
  if (!running_) {
    // Aborted while a message of the step was open: the picture is dropped with the run.
    preparedPicture_.reset();
    return;
  }
  if (!preparedPicture_ && !files_.IsFolder(ParentFolder(list_.path(index)))) {
    // The card was taken out: its one read message said so, and every later picture would only
    // bring another one.
    EndRun();
    return;
  }
  prepared_ = true;
  preparedIndex_ = index;
  nextIndex_ = index + 1;
}

void ConversionRun::EndRun() {
  nextIndex_ = 0;
  running_ = false;
  window_.SetControlText(ControlId::StartAbort, kStartText);
}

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
  if (running_) {
    running_ = false;
    prepared_ = false;
    preparedPicture_.reset();
    window_.SetProgressPosition(0);
    window_.SetControlText(ControlId::StartAbort, kStartText);
    return;
  }
  if (!FolderExists(settings_.outputFolder) && !files_.MakeFolder(settings_.outputFolder)) {
    ShowFormattedMessage(window_, "親フォルダがないため、このフォルダを作成できません");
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
  nextIndex_ = sel;
  // A click just after a run ended (its last line selected) must not convert that picture again.
  // A clock set back since the last write is no such click: the button would stay dead for as
  // long as the clock was set back.
  const std::int64_t now = clock_.NowSeconds();
  if (list_.count() - sel == 1 && lastWriteDone_ && now >= *lastWriteDone_ &&
      now < *lastWriteDone_ + kRestartGuardSeconds) {
    return;
  }
  running_ = true;
  prepared_ = false;
  preparedPicture_.reset();
  window_.SetControlText(ControlId::StartAbort, kAbortText);
}

void ConversionRun::ScanPictures() {
  nextIndex_ = 0;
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
  return list_.count() > 0 && !running_ && !prepared_ && !busy_;
}

void ConversionRun::PrepareStep(int i) {
  busy_ = true;
  preparedPicture_.reset();
  window_.SetPictureSelection(i);

  if (settings_.doGamma) {
    // The gamma tables are built after the form's data exchange, which takes the typed texts.
    const FormTexts texts = window_.PullTexts();
    settings_.inputFolder = texts.inputFolder;
    settings_.outputFolder = texts.outputFolder;
    settings_.prefix = texts.prefix;
  }
  const PrepareOptions options = MakeBatchSettings(settings_, window_).prepare;

  const auto showPicture = [this](bool decodedForThePane, int orientation) {
    host_.SetNeedReload(!decodedForThePane, orientation);
    host_.RefreshPreview(false);
    window_.SetPointer(PointerShape::AppStarting);
  };
  preparedPicture_ = PreparePicture(list_.path(i), list_.date(i), options, buffers_, window_,
                                    window_,
                                    [&showPicture](int orientation) { showPicture(true, orientation); });
  // A picture that is only copied was decoded at the smallest scale, to prove it readable: the
  // pane decodes it again as the preview does.
  if (preparedPicture_ && !preparedPicture_->outputFilled) showPicture(false, 1);

  window_.SetPointer(PointerShape::Arrow);
  busy_ = false;
  host_.SetNeedReload(true, 1);  // the step changed sourcePicture in place
}

bool ConversionRun::WriteStep(int i) {
  busy_ = true;
  window_.SetPointer(PointerShape::AppStarting);

  bool goOn = true;
  if (preparedPicture_) {
    const PreparedPicture& picture = *preparedPicture_;
    const std::string name = naming_.MakeOutputName(picture.date, settings_.outputFolder,
                                                    settings_.prefix, files_);
    window_.ShowControl(ControlId::StatusOverlay, true);
    const WriteOptions options = MakeBatchSettings(settings_, window_).write;
    HeldMessages held(window_);
    errno = 0;
    const WriteResult result = WritePicture(picture, name, options, buffers_, files_, held,
                                            [this](const std::string& text) {
                                              window_.SetControlText(ControlId::StatusOverlay, text);
                                            });
    const int cause = result == WriteResult::Failed ? errno : 0;
    // After the message of a failed write, the system's reason on a line of its own.
    const std::string created = FormatText(window_.TranslateText(kCreateMessage).c_str(), name.c_str());
    for (std::string& text : held.texts) {
      if (cause == 0 || text != created) continue;
      text += '\n';
      text += naming_.namesUsedUp && cause == EEXIST ? window_.TranslateText(kNamesUsedUpReason)
                                                     : std::string(std::strerror(cause));
      if (EndsTheRun(cause)) {
        goOn = false;
        text += '\n';
        text += FormatText(window_.TranslateText(kRunEndedMessage).c_str(), list_.count() - i - 1);
      }
    }
    for (const std::string& text : held.texts) window_.ShowMessage(text);
  }

  lastWriteDone_ = clock_.NowSeconds();
  window_.ShowControl(ControlId::StatusOverlay, false);
  window_.SetPointer(PointerShape::Arrow);
  window_.SetProgressPosition(0);
  host_.SetNeedReload(true, 1);
  busy_ = false;
  return goOn;
}

}  // namespace kob
