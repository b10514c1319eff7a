// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/qt_window_system.h"

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

#include "ui/delete_confirm_dialog.h"
#include "ui/language.h"
#include "ui/mnemonics.h"
#include "ui/picture_list_box.h"
#include "ui/preview_pane.h"
#include "ui/quit_signals.h"

namespace kob {

namespace {

// Carries out the program's window operations on the Qt widgets of the form. The constructor looks
// up the controls once by object name; later calls go through the stored map or the typed
// pointers, so the controls must exist before this object and outlive it. Texts come in and go out
// as UTF-8 and are QString only in here. Operations that change the picture list or select a
// drop-down entry block that widget's signals meanwhile, so its connected handlers don't take the
// change for the user's.
QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToStdString(const QString& text) { return text.toUtf8().toStdString(); }

// A control's object name is its id in decimal digits. The result is null when no direct child of
// the form has that name or when the child is not a T.
template <typename T>
T* Find(QWidget* form, ControlId id) {
  return form->findChild<T*>(QString::number(ToInt(id)), Qt::FindDirectChildrenOnly);
}

// An id left out here gets no entry in controls_: Control then returns null for it and operations
// such as EnableControl silently do nothing. A new control has to be added.
constexpr ControlId kAllControls[] = {
    ControlId::InputFolder,   ControlId::OutputFolder,   ControlId::BrowseInput,
    ControlId::BrowseOutput,  ControlId::QualityList,    ControlId::PictureList,
    ControlId::PreviewPane,   ControlId::StartAbort,     ControlId::Exit,
    ControlId::PatternList,   ControlId::StatusOverlay,  ControlId::GammaButton,
    ControlId::SaturationButton, ControlId::GammaRedList, ControlId::GammaGreenList,
    ControlId::GammaBlueList, ControlId::SaturationList, ControlId::SizeList,
    ControlId::ResizeButton,  ControlId::ProgressBar,    ControlId::QualityButton,
};

}  // namespace

QtWindowSystem::QtWindowSystem(QWidget* form)
    : form_(form),
      pictureList_(Find<PictureListBox>(form, ControlId::PictureList)),
      pane_(Find<PreviewPane>(form, ControlId::PreviewPane)),
      progress_(Find<QProgressBar>(form, ControlId::ProgressBar)),
      inputFolder_(Find<QLineEdit>(form, ControlId::InputFolder)),
      outputFolder_(Find<QLineEdit>(form, ControlId::OutputFolder)),
      pattern_(Find<QComboBox>(form, ControlId::PatternList)),
      chooser_(&ChooseFolderWithDialog) {
  for (const ControlId id : kAllControls) controls_[id] = Find<QWidget>(form, id);
}

QtWindowSystem::~QtWindowSystem() {
  // The override cursor belongs to the application, not to this object, and would stay on after
  // it.
  if (pointerOverridden_) QGuiApplication::restoreOverrideCursor();
}

QWidget* QtWindowSystem::Control(ControlId id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

// Null for an unknown control as well as for one that is no combo box; the callers test for both
// at once.
QComboBox* QtWindowSystem::DropDown(ControlId id) const {
  return qobject_cast<QComboBox*>(Control(id));
}

void QtWindowSystem::ShowMessage(const std::string& text) {
  if (ClosingBySignal()) {
    std::fprintf(stderr, "kob: %s\n", text.c_str());
    return;
  }
  // Every message of the program reports a failure or a limit: the platform's warning icon.
  QMessageBox box(QMessageBox::Warning, QStringLiteral("KOB"), ToQString(text), QMessageBox::Ok,
                  form_->window());
  box.setTextFormat(Qt::PlainText);  // a path is shown as it is, whatever it holds
  // The box waits for the user: show the arrow over it even while work has the wait pointer.
  const bool overridden = pointerOverridden_;
  if (overridden) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  if (overridden) QGuiApplication::restoreOverrideCursor();
}

std::string QtWindowSystem::TranslateText(const char* source) {
  return ToStdString(TranslatedText(source));
}

// Keeps at most one cursor of its own on the application's stack, with pointerOverridden_ telling
// whether it is there. Wait, then a busy shape, then Arrow makes one push, one change in place and
// one pop; a second Arrow does nothing.
void QtWindowSystem::SetPointer(PointerShape shape) {
  if (shape == PointerShape::Arrow) {
    if (pointerOverridden_) QGuiApplication::restoreOverrideCursor();
    pointerOverridden_ = false;
    return;
  }
  const QCursor cursor(shape == PointerShape::Wait ? Qt::WaitCursor : Qt::BusyCursor);
  if (pointerOverridden_) {
    QGuiApplication::changeOverrideCursor(cursor);
  } else {
    QGuiApplication::setOverrideCursor(cursor);
    pointerOverridden_ = true;
  }
}

void QtWindowSystem::SetProgressRange(int maximum) { progress_->setRange(0, maximum); }

// QProgressBar ignores a value outside its range, so SetProgressRange has to come first.
void QtWindowSystem::SetProgressPosition(int position) { progress_->setValue(position); }

void QtWindowSystem::ClearPictureList() {
  const QSignalBlocker blocker(pictureList_);
  pictureList_->clear();
}

void QtWindowSystem::InsertPictureLine(int index, const std::string& line) {
  const QSignalBlocker blocker(pictureList_);
  pictureList_->insertItem(index, ToQString(line));
}

void QtWindowSystem::DeletePictureLine(int index) {
  const QSignalBlocker blocker(pictureList_);
  // Asked before the line goes, because Qt moves the current line to a neighbour when it is taken
  // out.
  const bool wasSelected = PictureSelection() == index;
  // takeItem hands the item over to the caller, who must delete it; for a row that doesn't exist
  // it gives null, and deleting that does nothing.
  delete pictureList_->takeItem(index);
  // As on the platform, deleting the selected line leaves the list without a selection.
  if (wasSelected) {
    pictureList_->clearSelection();
    pictureList_->setCurrentRow(-1);
  }
}

// Goes by the selected items, not the current row, since a Qt list can have a current row that is
// not selected.
int QtWindowSystem::PictureSelection() const {
  const QList<QListWidgetItem*> selected = pictureList_->selectedItems();
  return selected.isEmpty() ? -1 : pictureList_->row(selected.front());
}

void QtWindowSystem::SetPictureSelection(int index) {
  const QSignalBlocker blocker(pictureList_);
  if (index < 0 || index >= pictureList_->count()) {
    pictureList_->clearSelection();
    pictureList_->setCurrentRow(-1);
    return;
  }
  // A run moves the selection line by line: a screen reader hears the run's progress from the
  // progress bar, not every line read out as the focus.
  pictureList_->SelectWithoutFocusEvent(index);
  pictureList_->scrollToItem(pictureList_->item(index));
}

int QtWindowSystem::ListSelection(ControlId list) const {
  const QComboBox* combo = DropDown(list);
  return combo == nullptr ? -1 : combo->currentIndex();
}

void QtWindowSystem::SelectListEntry(ControlId list, int index) {
  QComboBox* combo = DropDown(list);
  if (combo == nullptr) return;
  const QSignalBlocker blocker(combo);
  // An index outside the list becomes -1, Qt's value for no current entry, which also empties the
  // text of an editable box.
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

std::string QtWindowSystem::ListEntryText(ControlId list, int index) const {
  const QComboBox* combo = DropDown(list);
  if (combo == nullptr || index < 0 || index >= combo->count()) return {};
  return ToStdString(combo->itemText(index));
}

void QtWindowSystem::SetControlText(ControlId control, const std::string& text) {
  QWidget* widget = Control(control);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(TextWithMnemonic(text));  // the run's "中断", the status texts
    if (!button->accessibleName().isEmpty()) button->setAccessibleName(WithoutMnemonic(button->text()));
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(ToQString(text));
  } else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable()) {
    combo->setEditText(ToQString(text));
  }
  // A step that sets a text keeps the event loop waiting: the control shows it now, as the
  // platform's controls redraw when their text is set and the progress bar repaints its value.
  if (widget != nullptr && widget->isVisible()) widget->repaint();
}

void QtWindowSystem::ShowControl(ControlId control, bool visible) {
  QWidget* widget = Control(control);
  if (widget == nullptr) return;
  widget->setVisible(visible);
  // Painted now, not at the event loop's next turn: the write step shows the status overlay,
  // works and hides it again before the loop runs.
  if (visible) {
    widget->repaint();
  } else if (QWidget* parent = widget->parentWidget(); parent != nullptr && parent->isVisible()) {
    // geometry() is in the parent's coordinates, as the parent's repaint expects, so just the
    // uncovered area is painted again.
    parent->repaint(widget->geometry());  // what lies beneath it, the preview among it
  }
}

void QtWindowSystem::EnableControl(ControlId control, bool enabled) {
  if (QWidget* widget = Control(control)) widget->setEnabled(enabled);
}

void QtWindowSystem::SetFocus(ControlId control) {
  if (QWidget* widget = Control(control)) widget->setFocus(Qt::OtherFocusReason);
}

void QtWindowSystem::PushTexts(const FormTexts& texts) {
  // Shown from their beginning, as the platform's edit fields show a text set into them.
  inputFolder_->setText(ToQString(texts.inputFolder));
  inputFolder_->setCursorPosition(0);
  outputFolder_->setText(ToQString(texts.outputFolder));
  outputFolder_->setCursorPosition(0);
  const QSignalBlocker blocker(pattern_);
  // A prefix that only begins an entry is completed to it: among the entries of kPatternList,
  // "YY-" becomes "YY-MM-DD-###". A text that begins none is shown as given.
  const int entry = FindEntryWithPrefix(*pattern_, texts.prefix);
  if (entry >= 0) {
    pattern_->setCurrentIndex(entry);
    pattern_->setEditText(pattern_->itemText(entry));
  } else {
    pattern_->setEditText(ToQString(texts.prefix));
  }
}

// For an editable box currentText is what the edit field shows, so a typed pattern comes back even
// if no entry matches it.
FormTexts QtWindowSystem::PullTexts() {
  return FormTexts{ToStdString(inputFolder_->text()), ToStdString(outputFolder_->text()),
                   ToStdString(pattern_->currentText())};
}

void QtWindowSystem::DrawPicture(const BitmapInfoHeader& header, const std::uint8_t* pixels) {
  pane_->DrawPicture(header, pixels);
}

std::optional<std::string> QtWindowSystem::BrowseFolder(const std::string& prompt,
                                                        const std::string& startFolder) {
  // The chooser gets the prompt already translated. It must be callable: an empty std::function
  // set in its place would throw here.
  return chooser_(form_->window(), TranslateText(prompt.c_str()), startFolder);
}

bool QtWindowSystem::ConfirmDelete(const std::string& unshownPicture) {
  DeleteConfirmDialog dialog(form_->window(), ToQString(unshownPicture));
  return dialog.Ask();
}

std::optional<std::string> ChooseFolderWithDialog(QWidget* parent, const std::string& prompt,
                                                  const std::string& startFolder) {
  const QString chosen = QFileDialog::getExistingDirectory(
      parent, ToQString(prompt), ToQString(startFolder), QFileDialog::ShowDirsOnly);
  // The dialog reports a cancelled choice as an empty string.
  if (chosen.isEmpty()) return std::nullopt;
  return ToStdString(chosen);
}

// The order of entries decides between several matches: in kPatternList "yymmdd-hhmm" gives 3,
// although entry 4, "YYMMDD-HHMMSS", begins with it too. An empty text matches entry 0 of any box
// that has entries.
int FindEntryWithPrefix(const QComboBox& combo, const std::string& text) {
  const QString prefix = ToQString(text);
  for (int i = 0; i < combo.count(); ++i) {
    if (combo.itemText(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

}  // namespace kob
