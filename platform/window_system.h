// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/bitmap_header.h"
#include "platform/control_id.h"
#include "platform/progress_bar.h"
#include "platform/user_messages.h"

namespace kob {

// The three texts that the form's data exchange moves between the settings and the form.
struct FormTexts {
  std::string inputFolder;   // edit box 1000
  std::string outputFolder;  // edit box 1001
  std::string prefix;        // drop-down 1023, as shown (typed or picked)
};

// Everything the cores need of the window system, by control id. The Qt form implements it on the
// real widgets, kob-batch on the console, the tests on a small recorder. Every call is made on
// the one window thread.
class WindowSystem : public UserMessages, public ProgressBar {
 public:
  // Picture list 1018. Line i is always SourceList entry i.
  virtual void ClearPictureList() = 0;
  virtual void InsertPictureLine(int index, const std::string& line) = 0;  // never reordered
  virtual void DeletePictureLine(int index) = 0;
  virtual int PictureSelection() const = 0;               // -1 for none
  virtual void SetPictureSelection(int index) = 0;        // -1 clears; sends no notification

  // Drop-down lists 1017, 1023, 1030 to 1034, filled by the form in the fixed order of the lists.
  virtual int ListSelection(ControlId list) const = 0;    // -1 for none
  virtual void SelectListEntry(ControlId list, int index) = 0;  // out of range: no selection
  virtual std::string ListEntryText(ControlId list, int index) const = 0;

  // Buttons, labels and lists.
  virtual void SetControlText(ControlId control, const std::string& text) = 0;
  virtual void ShowControl(ControlId control, bool visible) = 0;
  virtual void EnableControl(ControlId control, bool enabled) = 0;
  virtual void SetFocus(ControlId control) = 0;

  // The data exchange of the three texts.
  virtual void PushTexts(const FormTexts& texts) = 0;
  virtual FormTexts PullTexts() = 0;

  // Draws a bottom-up blue-green-red picture stretched over the preview rectangle of pane 1019;
  // one smaller than 320 x 240 is stretched as much, centred, with the pane's background around.
  virtual void DrawPicture(const BitmapInfoHeader& header, const std::uint8_t* pixels) = 0;

  // The modal folder chooser, opening on startFolder with prompt as its title; nullopt if cancelled.
  virtual std::optional<std::string> BrowseFolder(const std::string& prompt,
                                                  const std::string& startFolder) = 0;
  // The modal confirmation of template 132: true only for "はい(&Y)". unshownPicture is empty
  // when the preview shows the picture to delete; otherwise it is that picture's path, which the
  // question then names, since the pane shows another picture.
  virtual bool ConfirmDelete(const std::string& unshownPicture) = 0;
};

// The text of the selected line of a drop-down list, or nullopt when no line is selected.
std::optional<std::string> SelectedListText(const WindowSystem& window, ControlId list);

}  // namespace kob
