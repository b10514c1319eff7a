// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/kob_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLatin1StringView>
#include <QGroupBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QString>

#include "batch/run_options.h"
#include "batch/too_large_message.h"
#include "platform/format_text.h"
#include "picture/jpeg_reader.h"
#include "picture/orientation.h"
#include "settings/form_lists.h"
#include "ui/control_factory.h"
#include "ui/enter_presses_button.h"
#include "ui/fonts.h"
#include "ui/form_accessibility.h"
#include "ui/form_style.h"
#include "ui/form_template.h"
#include "ui/more_settings_dialog.h"
#include "ui/preview_pane.h"

namespace kob {

namespace {

CKobView* g_view = nullptr;  // the one form of the process

constexpr int kTimerPeriodMs = 100;

void Fill(QComboBox* combo, std::span<const std::string_view> entries) {
  for (const std::string_view entry : entries) {
    combo->addItem(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
  }
}

}  // namespace

CKobView::CKobView(SettingsStore& store, FileSystem& files, Clock& clock, QWidget* parent)
    : QWidget(parent), store_(store), files_(files), clock_(clock) {
  setFont(FormFont());
  const DialogBaseUnits base = BaseUnitsOf(font());
  // The template's size is the least the form takes; it fills the frame's client area beyond it.
  setMinimumSize(DialogXToPixels(kFormWidthDu, base), DialogYToPixels(kFormHeightDu, base));
  InstallFormAccessibles();
  CreateControls(kFormTemplate, this, base);
  PressFocusedButtonsOnEnter(this);
  NameFormControlsForAccessibility(this);
  auto* style = new FormStyle;
  style->setParent(this);  // deleted after the controls, which were made before it
  for (QComboBox* combo : findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
    combo->setStyle(style);
  }
  for (QGroupBox* group : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
    group->setStyle(style);
  }
  findChild<QListWidget*>(QString::number(ToInt(ControlId::PictureList)))->setStyle(style);
  pane_ = findChild<PreviewPane*>(QString::number(ToInt(ControlId::PreviewPane)));

  window_ = std::make_unique<QtWindowSystem>(this);
  loader_ = std::make_unique<PreviewLoader>(
      files_,
      [this] {
        QMetaObject::invokeMethod(this, [this] { OnPreviewDecoded(); }, Qt::QueuedConnection);
      },
      [this](const char* source) { return window_->TranslateText(source); });
  run_ = std::make_unique<ConversionRun>(*window_, files_, clock_, settings_, sourceList_, naming_,
                                         *this);
  g_view = this;

  FillLists();
  ConnectEvents();
  // The framework's initial update: the first exchange pushes the still empty texts.
  PushTexts();
}

CKobView::~CKobView() {
  run_.reset();     // the pictures under way finish before the form's state goes
  loader_.reset();  // and the preview's decode
  if (g_view == this) g_view = nullptr;
}

CKobView* CKobView::instance() { return g_view; }

bool WindowSystemPlacesWindows() {
  return !QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"));
}

void CKobView::FillLists() {
  for (const FormList& list : kFormLists) {
    Fill(qobject_cast<QComboBox*>(window_->Control(list.id)), list.entries);
  }
  // Filled without a selection, as the platform's lists start.
  for (const FormList& list : kFormLists) window_->SelectListEntry(list.id, -1);
}

void CKobView::ConnectEvents() {
  const auto button = [this](ControlId id) {
    return qobject_cast<QAbstractButton*>(window_->Control(id));
  };
  const auto list = [this](ControlId id) { return qobject_cast<QComboBox*>(window_->Control(id)); };

  connect(&timer_, &QTimer::timeout, this, [this] {
    ++timerTicks_;
    run_->OnTimer();
  });
  connect(button(ControlId::Exit), &QAbstractButton::clicked, this, [this] { OnExit(); });
  connect(button(ControlId::StartAbort), &QAbstractButton::clicked, this,
          [this] { run_->OnStartAbort(); });
  connect(button(ControlId::BrowseInput), &QAbstractButton::clicked, this,
          [this] { OnBrowseInput(); });
  connect(button(ControlId::BrowseOutput), &QAbstractButton::clicked, this,
          [this] { OnBrowseOutput(); });
  // Programmatic selections block the list's signals, so this is the user's change alone.
  connect(qobject_cast<QListWidget*>(window_->Control(ControlId::PictureList)),
          &QListWidget::itemSelectionChanged, this, [this] { run_->OnPictureSelChange(); });

  connect(button(ControlId::GammaButton), &QAbstractButton::clicked, this, [this] {
    ToggleOption(ControlId::GammaButton, settings_.doGamma,
                 {ControlId::GammaRedList, ControlId::GammaGreenList, ControlId::GammaBlueList},
                 true);
  });
  connect(button(ControlId::SaturationButton), &QAbstractButton::clicked, this,
          [this] {
    ToggleOption(ControlId::SaturationButton, settings_.doSaido, {ControlId::SaturationList}, true);
  });
  connect(button(ControlId::ResizeButton), &QAbstractButton::clicked, this,
          [this] {
    ToggleOption(ControlId::ResizeButton, settings_.doResize, {ControlId::SizeList}, false);
  });
  connect(button(ControlId::QualityButton), &QAbstractButton::clicked, this,
          [this] {
    ToggleOption(ControlId::QualityButton, settings_.doQuality, {ControlId::QualityList}, false);
  });

  for (const ControlId id : {ControlId::GammaRedList, ControlId::GammaGreenList,
                             ControlId::GammaBlueList}) {
    connect(list(id), &QComboBox::currentIndexChanged, this, [this] { OnGammaListChange(); });
  }
  connect(list(ControlId::SaturationList), &QComboBox::currentIndexChanged, this,
          [this] { RefreshPreview(false); });
}

// ---- Paint and the one-time initialisation ----

void CKobView::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // The initialisation and the redraw may open message boxes; they run right after this paint
  // instead of inside it, where a nested event loop would paint recursively.
  if (!afterPaintQueued_) {
    afterPaintQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { AfterPaint(); }, Qt::QueuedConnection);
  }
}

void CKobView::AfterPaint() {
  afterPaintQueued_ = false;
  if (destroyed_) return;
  if (!initialised_) {
    // A message of the first load paints the form from its own event loop: such a paint waits
    // for the initialisation under way instead of running it a second time.
    if (initialising_) return;
    initialising_ = true;
    Initialise();
    initialising_ = false;
  }
  RefreshPreview(true);
}

void CKobView::Initialise() {
  // The preview's drawing surface is the pane itself: nothing to open.
  store_.LoadSettings(settings_, *window_);
  window_->ShowControl(ControlId::StatusOverlay, false);
  initialised_ = true;
  AllocateBuffers();
  EnableOptionLists();
  PushTexts();
  timer_.start(kTimerPeriodMs);
  if (!timer_.isActive()) window_->ShowMessage("Timer is not available");
}

void CKobView::AllocateBuffers() {
  // All picture memory is taken here, once. A MaxPixel beyond what the machine can give falls
  // back to the default capacity, and that to the first cameras' one, instead of leaving the
  // program without buffers.
  for (const std::int32_t capacity : {settings_.maxPixel, kDefaultMaxPixel, kFallbackMaxPixel}) {
    if (buffers_.Allocate(capacity)) break;
  }
  loader_->Allocate(buffers_.sourcePicture.capacity());
}

// ---- The data exchange and the options ----

void CKobView::PushTexts() {
  window_->PushTexts(FormTexts{settings_.inputFolder, settings_.outputFolder, settings_.prefix});
}

void CKobView::PullTexts() {
  FormTexts texts = window_->PullTexts();
  settings_.inputFolder = std::move(texts.inputFolder);
  settings_.outputFolder = std::move(texts.outputFolder);
  settings_.prefix = std::move(texts.prefix);
}

void CKobView::ToggleOption(ControlId button, bool& flag, std::initializer_list<ControlId> lists,
                            bool refreshPreview) {
  window_->SetFocus(ControlId::PictureList);
  flag = !flag;
  ShowOptionState(button, flag);
  for (const ControlId id : lists) window_->EnableControl(id, flag);
  if (refreshPreview) RefreshPreview(false);
}

void CKobView::EnableOptionLists() {
  for (const ControlId id : {ControlId::GammaRedList, ControlId::GammaGreenList,
                             ControlId::GammaBlueList}) {
    window_->EnableControl(id, settings_.doGamma);
  }
  window_->EnableControl(ControlId::SaturationList, settings_.doSaido);
  window_->EnableControl(ControlId::SizeList, settings_.doResize);
  window_->EnableControl(ControlId::QualityList, settings_.doQuality);
  ShowOptionState(ControlId::GammaButton, settings_.doGamma);
  ShowOptionState(ControlId::SaturationButton, settings_.doSaido);
  ShowOptionState(ControlId::ResizeButton, settings_.doResize);
  ShowOptionState(ControlId::QualityButton, settings_.doQuality);
}

void CKobView::ShowOptionState(ControlId button, bool flag) {
  // The button is checked while its option is on, for a screen reader; it draws no state.
  if (auto* option = qobject_cast<QAbstractButton*>(window_->Control(button))) {
    option->setChecked(flag);
  }
}

void CKobView::OnGammaListChange() {
  BuildGammaTablesFromForm();
  RefreshPreview(false);
}

void CKobView::BuildGammaTablesFromForm() {
  PullTexts();
  const FormValues values = ReadFormValues(*window_);
  gammaTables_ = BuildGammaTables(values.gammaRed, values.gammaGreen, values.gammaBlue);
}

void CKobView::SaveSettings() { store_.SaveSettings(settings_, *window_); }

// ---- The preview ----

void CKobView::SelectPicture(int index) {
  if (index < 0 || index >= sourceList_.count()) return;
  // Decoded off the window's thread; a later selection replaces this one if it comes first.
  // Until it is shown, the pane shows another picture than the selected one.
  previewShowsSelection_ = false;
  loader_->Load({sourceList_.path(index), MakeBatchSettings(settings_, *window_).prepare.autoRotate});
}

void CKobView::OnPreviewDecoded() {
  std::optional<PreviewLoader::Result> result = loader_->Take(buffers_.sourcePicture);
  if (!result) return;
  if (result->replaced) previewOrientation_ = result->orientation;
  shownPath_ = result->path;
  shownIdentity_ = result->identity;
  const int selected = window_->PictureSelection();
  previewShowsSelection_ = result->read == JpegReadResult::Loaded && selected >= 0 &&
                           selected < sourceList_.count() &&
                           sourceList_.path(selected) == result->path;
  for (const std::string& message : result->messages) window_->ShowMessage(message);
  // A picture that does not fit is refused here and the pane keeps what it showed, like one
  // that cannot be read: a card whose first picture is large must still open.
  if (result->read == JpegReadResult::TooLarge) {
    ShowTooLargeMessage(*window_, result->path, result->info);
  }
  RefreshPreview(false);
}

void CKobView::RefreshPreview(bool redrawOnly) {
  if (sourceList_.count() <= 0) return;
  if (!redrawOnly) ComputePreview();
  if (previewEmpty_) {
    window_->DrawPicture(renderer_.header(), nullptr);
  } else {
    window_->DrawPicture(renderer_.header(), renderer_.pixels());
  }
}

void CKobView::ComputePreview() {
  ++previewComputations_;
  const double saturation = ReadFormValues(*window_).saturation;  // read whether on or not
  const BatchSettings options = MakeBatchSettings(settings_, *window_);
  if (options.prepare.doGamma) BuildGammaTablesFromForm();
  const bool sampled =
      renderer_.Render(buffers_.sourcePicture, options.prepare.doGamma ? &gammaTables_ : nullptr,
                       options.write.doSaido ? &saturation : nullptr, previewOrientation_);
  // A buffer emptied by a damaged picture has nothing to sample: the pane shows nothing.
  previewEmpty_ = !sampled;
}

// ---- Folders ----

std::string CKobView::BrowseFolder(bool isInput) {
  const std::string current = isInput ? settings_.inputFolder : settings_.outputFolder;
  const std::string prompt = isInput ? "撮影した画像のあるフォルダを選択してください"
                                     : "変換画像を格納するフォルダを選択してください";
  return window_->BrowseFolder(prompt, current).value_or(current);
}

void CKobView::OnBrowseInput() {
  if (run_->IsFolderUnchanged()) {
    const std::string folder = BrowseFolder(true);
    if (folder == settings_.inputFolder) return;  // the same folder, or cancelled
    settings_.inputFolder = folder;
    settings_.inputFolderChosen = true;
    PushTexts();
  }
  Rescan();
}

void CKobView::Rescan() {
  run_->ScanPictures();
  if (sourceList_.count() > 0) {
    window_->SetPictureSelection(0);
    SelectPicture(0);
  }
  PushTexts();
  window_->SetFocus(ControlId::PictureList);
}

void CKobView::OnBrowseOutput() {
  settings_.outputFolder = BrowseFolder(false);
  PushTexts();
}

// ---- Deletion ----

bool CKobView::IsListIdle() const { return run_->IsListIdle(); }

bool CKobView::HitTestPreview(int x, int y) const {
  if (!IsListIdle()) return false;
  // The pane's outer rectangle relative to the view's, right and bottom as the platform gives
  // them (one past the last pixel); all four edges count as inside.
  const QRect pane = pane_->geometry();
  const int left = pane.x();
  const int top = pane.y();
  const int right = pane.x() + pane.width();
  const int bottom = pane.y() + pane.height();
  return left <= x && x <= right && top <= y && y <= bottom;
}

// The preview's right-click is the deletion; anywhere else on the form (its labels and frames,
// not the list) it opens the dialog of the options the form has no place for.
void CKobView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QPoint at = event->position().toPoint();
    const QRect pane = pane_->geometry().adjusted(0, 0, 1, 1);  // the edges count as the pane's
    const QWidget* list = window_->Control(ControlId::PictureList);
    if (pane.contains(at)) {
      if (HitTestPreview(at.x(), at.y())) DeletePicture();
    } else if (list == nullptr || !list->geometry().contains(at)) {
      OnMoreSettings();
    }
  }
  QWidget::mousePressEvent(event);
}

void CKobView::OnMoreSettings() {
  // A run and a prepared picture go on with the options and the buffers they started with.
  if (run_->running()) return;
  MoreSettingsDialog dialog(settings_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const ConversionSettings before = settings_;
  dialog.Apply(settings_);
  if (settings_.maxPixel != before.maxPixel) AllocateBuffers();
  if (settings_.dateSource != before.dateSource) {
    Rescan();  // every date and name changes
    return;
  }
  if (settings_.maxPixel != before.maxPixel || settings_.autoRotate != before.autoRotate) {
    SelectPicture(window_->PictureSelection());  // decoded again as the new options say
  }
}

void CKobView::DeletePicture() {
  if (!IsListIdle()) return;
  const int shown = window_->PictureSelection();
  const bool unshown = !previewShowsSelection_ && shown >= 0 && shown < sourceList_.count();
  // The question names a picture the pane cannot show: the answer is about the file named now.
  const std::optional<FileIdentity> named =
      unshown ? files_.IdentifyFile(sourceList_.path(shown)) : std::nullopt;
  if (!window_->ConfirmDelete(unshown ? sourceList_.path(shown) : std::string())) return;
  int sel = window_->PictureSelection();
  if (sel < 0 || sel >= sourceList_.count()) return;

  // Only the file the user saw goes: after a card exchanged for one of the same names, a mount
  // point re-pointed or a file replaced, nothing is deleted and the list is read again.
  const std::string path = sourceList_.path(sel);
  const std::optional<FileIdentity> seen =
      unshown ? named : (shownPath_ == path ? shownIdentity_ : std::nullopt);
  const DeleteResult deleted =
      seen ? files_.DeleteIdentifiedFile(path, *seen) : DeleteResult::Changed;
  if (deleted == DeleteResult::Changed) {
    ShowFormattedMessage(*window_, "カードの内容が変わったため、ファイル【%s】を消去しませんでした",
                         path.c_str());
    Rescan();
    return;
  }
  // A file that stays (a write-protected card) keeps its line, and the user is told: the list
  // never shows a picture as gone while it is still on the card.
  if (deleted == DeleteResult::Failed) {
    ShowFormattedMessage(*window_, "ファイル【%s】を消去できませんでした", path.c_str());
    return;
  }
  window_->DeletePictureLine(sel);
  sourceList_.RemoveEntry(sel);
  previewShowsSelection_ = false;  // the pane shows the deleted picture until the next tick
  if (sel == sourceList_.count()) --sel;
  window_->SetPictureSelection(sel);
  run_->RequestSelectionChange();
}

// ---- The end ----

void CKobView::DestroyTimeRoutine() {
  if (destroyed_) return;
  destroyed_ = true;
  ++destroyRoutineRuns_;
  // No tick may show a picture after the settings are written, and no picture is left
  // half-written: those under way finish.
  timer_.stop();
  run_->EndAndWait();
  SaveSettings();
  const QRect outer = window()->frameGeometry();
  FramePlacement placement{outer.x(), outer.y(), outer.width(), outer.height()};
  if (!WindowSystemPlacesWindows()) {
    // Under Wayland a program neither places its window nor learns where it is: the position
    // stored stays as it was, and only the size is the window's.
    const FramePlacement stored = store_.LoadFramePlacement(FramePlacement{});
    placement.x = stored.x;
    placement.y = stored.y;
  }
  store_.SaveFramePlacement(placement);
}

void CKobView::OnExit() {
  DestroyTimeRoutine();
  window()->hide();
  QCoreApplication::exit(0);
}

}  // namespace kob
