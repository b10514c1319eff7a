// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace kob {

class Console;

// The window system of kob-batch: the system's messages go to standard error as they stand, the
// lists answer with the fixed texts and the selections the settings and options made, the
// picture list is kept as lines, and drawing, pointer, focus and control texts do nothing.
class ConsoleWindowSystem final : public WindowSystem {
 public:
  explicit ConsoleWindowSystem(Console& console);

  void ShowMessage(const std::string& text) override;
  void SetPointer(PointerShape shape) override;
  std::string TranslateText(const char* source) override;  // TranslateBatchText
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

  // The lines of list 1018, as the scan left them.
  const std::vector<std::string>& pictureLines() const { return pictureLines_; }

 private:
  Console& console_;
  std::vector<std::string> pictureLines_;
  int pictureSelection_ = -1;
  std::map<ControlId, int> listSelections_;
  FormTexts texts_;
};

}  // namespace kob
