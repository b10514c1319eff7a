// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/recording_window_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/form_lists.h"

namespace kob::test {

// Plays the form in memory: calls from the code under test change public fields that a test reads
// back, and the folder and deletion questions are answered from fields the test sets beforehand.
// Selections are an index into their list, or -1 for none. The constructor fills the fixed lists
// from kFormLists with nothing selected, so ListSelection gives -1 until an entry is chosen.
RecordingWindowSystem::RecordingWindowSystem() {
  for (const FormList& list : kFormLists) {
    listEntries[list.id] = {list.entries.begin(), list.entries.end()};
    listSelections[list.id] = -1;
  }
  controlTexts[ControlId::StartAbort] = "変換開始";
  controlTexts[ControlId::StatusOverlay] = "画像出力中";
}

void RecordingWindowSystem::ShowMessage(const std::string& text) {
  // Recorded before the callback runs, so onMessage already finds its own message in the list, and
  // messages shown from inside it follow in order.
  messages.push_back(text);
  if (onMessage) onMessage(text);
}

void RecordingWindowSystem::SetPointer(PointerShape shape) {
  pointer = shape;
  pointerHistory.push_back(shape);
}

void RecordingWindowSystem::SetProgressRange(int maximum) { progressMaximum = maximum; }

void RecordingWindowSystem::SetProgressPosition(int position) {
  progressPosition = position;
  progressPositions.push_back(position);
}

void RecordingWindowSystem::ClearPictureList() {
  pictureLines.clear();
  pictureSelection = -1;
}

void RecordingWindowSystem::InsertPictureLine(int index, const std::string& line) {
  // A failed ASSERT returns from this function, so a bad index never reaches the insert. An index
  // equal to the line count appends.
  ASSERT_GE(index, 0);
  ASSERT_LE(index, static_cast<int>(pictureLines.size()));
  pictureLines.insert(pictureLines.begin() + index, line);
}

void RecordingWindowSystem::DeletePictureLine(int index) {
  ASSERT_GE(index, 0);
  ASSERT_LT(index, static_cast<int>(pictureLines.size()));
  pictureLines.erase(pictureLines.begin() + index);
  if (pictureSelection == index) pictureSelection = -1;
  else if (pictureSelection > index) --pictureSelection;
}

int RecordingWindowSystem::PictureSelection() const { return pictureSelection; }

void RecordingWindowSystem::SetPictureSelection(int index) {
  // An index outside the list clears the selection instead of failing the test.
  pictureSelection = (index >= 0 && index < static_cast<int>(pictureLines.size())) ? index : -1;
}

int RecordingWindowSystem::ListSelection(ControlId list) const {
  const auto found = listSelections.find(list);
  return found == listSelections.end() ? -1 : found->second;
}

void RecordingWindowSystem::SelectListEntry(ControlId list, int index) {
  // For a list without entries, operator[] adds an empty one, so the count is 0 and every index
  // ends as -1.
  const int count = static_cast<int>(listEntries[list].size());
  listSelections[list] = (index >= 0 && index < count) ? index : -1;
}

std::string RecordingWindowSystem::ListEntryText(ControlId list, int index) const {
  const auto found = listEntries.find(list);
  if (found == listEntries.end() || index < 0 ||
      index >= static_cast<int>(found->second.size())) {
    return {};
  }
  return found->second[static_cast<std::size_t>(index)];
}

void RecordingWindowSystem::SetControlText(ControlId control, const std::string& text) {
  controlTexts[control] = text;
  // controlTexts keeps only the latest text, so the overlay's passing texts are also kept in
  // order.
  if (control == ControlId::StatusOverlay) overlayTexts.push_back(text);
}

void RecordingWindowSystem::ShowControl(ControlId control, bool visible) {
  controlVisible[control] = visible;
}

void RecordingWindowSystem::EnableControl(ControlId control, bool enabled) {
  controlEnabled[control] = enabled;
}

void RecordingWindowSystem::SetFocus(ControlId control) { focus = control; }

void RecordingWindowSystem::PushTexts(const FormTexts& pushed) {
  // PullTexts returns these until a test overwrites texts to stand for typing.
  texts = pushed;
  ++pushCount;
}

FormTexts RecordingWindowSystem::PullTexts() {
  ++pullCount;
  return texts;
}

void RecordingWindowSystem::DrawPicture(const BitmapInfoHeader& header,
                                        const std::uint8_t* pixels) {
  ++drawCount;
  lastDrawnHeader = header;
  // Three bytes a pixel with no row padding, so a 4 x 2 picture copies 24 bytes; pixels must hold
  // that many.
  const auto size = static_cast<std::size_t>(header.biWidth) * header.biHeight * 3;
  lastDrawnPixels.assign(pixels, pixels + size);
}

std::optional<std::string> RecordingWindowSystem::BrowseFolder(const std::string& prompt,
                                                               const std::string& startFolder) {
  browseRequests.emplace_back(prompt, startFolder);
  return browseAnswer;
}

bool RecordingWindowSystem::ConfirmDelete(const std::string& unshownPicture) {
  ++confirmCount;
  confirmUnshown.push_back(unshownPicture);
  return confirmAnswer;
}

void RecordingWindowSystem::SelectListText(ControlId list, const std::string& text) {
  const auto& entries = listEntries[list];
  const auto found = std::find(entries.begin(), entries.end(), text);
  // Stops here when nothing matches, as the end iterator would give an index one past the last
  // entry. Of equal texts the first is selected.
  ASSERT_NE(found, entries.end()) << text;
  listSelections[list] = static_cast<int>(found - entries.begin());
}

}  // namespace kob::test
