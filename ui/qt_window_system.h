// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/window_system.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QWidget;

namespace kob {

class PictureListBox;
class PreviewPane;

// The window-system operations on the real widgets of the form, found by their ids.
class QtWindowSystem final : public WindowSystem {
 public:
  // Asks for a folder: a modal chooser owned by parent, opening on startFolder, prompt as title.
  using FolderChooser = std::function<std::optional<std::string>(
      QWidget* parent, const std::string& prompt, const std::string& startFolder)>;

  // form must already hold every control of template 101.
  explicit QtWindowSystem(QWidget* form);
  ~QtWindowSystem() override;
  QtWindowSystem(const QtWindowSystem&) = delete;
  QtWindowSystem& operator=(const QtWindowSystem&) = delete;

  void ShowMessage(const std::string& text) override;
  void SetPointer(PointerShape shape) override;
  // The window's language: the translation installed in the application.
  std::string TranslateText(const char* source) override;
  void SetProgressRange(int maximum) override;
  void SetProgressPosition(int position) override;

  void ClearPictureList() override;
  void InsertPictureLine(int index, const std::string& line) override;
  void DeletePictureLine(int index) override;
  int PictureSelection() const override;
  void SetPictureSelection(int index) override;

  int ListSelection(ControlId list) const override;
  void SelectListEntry(ControlId list, int index) override;
  std::string ListEntryText(ControlId list, int index) const override;

  void SetControlText(ControlId control, const std::string& text) override;
  void ShowControl(ControlId control, bool visible) override;
  void EnableControl(ControlId control, bool enabled) override;
  void SetFocus(ControlId control) override;

  void PushTexts(const FormTexts& texts) override;
  FormTexts PullTexts() override;

  void DrawPicture(const BitmapInfoHeader& header, const std::uint8_t* pixels) override;
  std::optional<std::string> BrowseFolder(const std::string& prompt,
                                          const std::string& startFolder) override;
  bool ConfirmDelete(const std::string& unshownPicture) override;

  // The chooser behind BrowseFolder; ChooseFolderWithDialog unless replaced.
  void SetFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

  QWidget* Control(ControlId id) const;

 private:
  QComboBox* DropDown(ControlId id) const;

  QWidget* form_;
  std::map<ControlId, QWidget*> controls_;
  PictureListBox* pictureList_;
  PreviewPane* pane_;
  QProgressBar* progress_;
  QLineEdit* inputFolder_;
  QLineEdit* outputFolder_;
  QComboBox* pattern_;
  FolderChooser chooser_;
  bool pointerOverridden_ = false;
};

// The standard folder chooser: QFileDialog::getExistingDirectory, folders only, modal.
std::optional<std::string> ChooseFolderWithDialog(QWidget* parent, const std::string& prompt,
                                                  const std::string& startFolder);

// The drop-down's first entry that begins with text, ignoring letter case; -1 when none does.
int FindEntryWithPrefix(const QComboBox& combo, const std::string& text);

}  // namespace kob
