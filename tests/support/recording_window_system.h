// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace kob::test {

// A window system for the tests of the cores: it keeps the state the form would show (list
// lines, selections, texts, visibility, progress) and records every message and pointer change.
// Message boxes return at once; onMessage lets a test act inside one, as a nested loop would.
class RecordingWindowSystem : public WindowSystem {
 public:
  RecordingWindowSystem();

  void ShowMessage(const std::string& text) override;
  void SetPointer(PointerShape shape) override;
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

  // Selects the entry of list whose text is text; fails the test when there is none.
  void SelectListText(ControlId list, const std::string& text);

  // What the form shows.
  std::vector<std::string> pictureLines;
  int pictureSelection = -1;
  std::map<ControlId, std::vector<std::string>> listEntries;  // filled with the fixed lists
  std::map<ControlId, int> listSelections;
  std::map<ControlId, std::string> controlTexts;
  std::map<ControlId, bool> controlVisible;
  std::map<ControlId, bool> controlEnabled;
  std::optional<ControlId> focus;
  FormTexts texts;  // the three edit fields as typed
  int progressMaximum = 0;
  int progressPosition = 0;
  PointerShape pointer = PointerShape::Arrow;

  // What happened.
  std::vector<std::string> messages;
  std::vector<PointerShape> pointerHistory;
  std::vector<int> progressPositions;  // every position set, in order
  std::vector<std::string> overlayTexts;  // every text set on control 1025, in order
  int drawCount = 0;
  int pushCount = 0;
  int pullCount = 0;
  BitmapInfoHeader lastDrawnHeader{};
  std::vector<std::uint8_t> lastDrawnPixels;

  // Answers of the modal dialogs.
  std::optional<std::string> browseAnswer;  // nullopt: cancelled
  std::vector<std::pair<std::string, std::string>> browseRequests;  // prompt, start folder
  bool confirmAnswer = false;
  int confirmCount = 0;
  std::vector<std::string> confirmUnshown;  // the argument of every confirmation
  std::function<void(const std::string&)> onMessage;  // runs inside ShowMessage
};

}  // namespace kob::test
