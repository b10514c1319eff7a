// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "cli/console_window_system.h"

#include <cctype>

#include "cli/batch_language.h"
#include "cli/console.h"
#include "settings/conversion_settings.h"
#include "settings/form_lists.h"

namespace kob {

namespace {

// Stands in for a window by keeping its list and text state in memory, so that steps written
// against WindowSystem can run on a console. Messages go on to the Console and translations to
// TranslateBatchText, while requests that only change a display are ignored. A selection of -1
// means none, and an index out of range becomes -1 instead of being kept. Pushing the texts also
// settles the pattern list's selection, and pulling them gives back the prefix that resulted.
bool BeginsWithIgnoringCase(std::string_view entry, std::string_view text) {
  if (text.size() > entry.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(entry[i])) !=
        std::toupper(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Only a reference is kept, so the console must outlive this object.
ConsoleWindowSystem::ConsoleWindowSystem(Console& console) : console_(console) {}

void ConsoleWindowSystem::ShowMessage(const std::string& text) { console_.PrintMessage(text); }

void ConsoleWindowSystem::SetPointer(PointerShape) {}

std::string ConsoleWindowSystem::TranslateText(const char* source) {
  return TranslateBatchText(source);
}

// The bar of kob-batch counts whole pictures; the steps of one reduction are not shown.
void ConsoleWindowSystem::SetProgressRange(int) {}
void ConsoleWindowSystem::SetProgressPosition(int) {}

void ConsoleWindowSystem::ClearPictureList() {
  pictureLines_.clear();
  // The selection is an index into the lines just removed, so it goes with them.
  pictureSelection_ = -1;
}

void ConsoleWindowSystem::InsertPictureLine(int index, const std::string& line) {
  // An index equal to the size is allowed and appends the line; anything beyond is ignored.
  if (index < 0 || index > static_cast<int>(pictureLines_.size())) return;
  pictureLines_.insert(pictureLines_.begin() + index, line);
}

void ConsoleWindowSystem::DeletePictureLine(int index) {
  if (index < 0 || index >= static_cast<int>(pictureLines_.size())) return;
  pictureLines_.erase(pictureLines_.begin() + index);
  if (pictureSelection_ == index) {
    pictureSelection_ = -1;
  } else if (pictureSelection_ > index) {
    --pictureSelection_;
  }
}

int ConsoleWindowSystem::PictureSelection() const { return pictureSelection_; }

void ConsoleWindowSystem::SetPictureSelection(int index) {
  pictureSelection_ = index >= 0 && index < static_cast<int>(pictureLines_.size()) ? index : -1;
}

int ConsoleWindowSystem::ListSelection(ControlId list) const {
  // A list that nothing has selected in yet has no entry in the map and answers -1.
  const auto found = listSelections_.find(list);
  return found == listSelections_.end() ? -1 : found->second;
}

void ConsoleWindowSystem::SelectListEntry(ControlId list, int index) {
  // The lists' entries are fixed texts, so the range comes from FormListEntries and not from
  // anything stored here.
  const bool inRange = index >= 0 && index < static_cast<int>(FormListEntries(list).size());
  listSelections_[list] = inRange ? index : -1;
}

std::string ConsoleWindowSystem::ListEntryText(ControlId list, int index) const {
  const std::span<const std::string_view> entries = FormListEntries(list);
  // The -1 of a list without selection ends here as an empty text, so a caller can pass
  // ListSelection's answer straight on.
  if (index < 0 || index >= static_cast<int>(entries.size())) return {};
  return std::string(entries[static_cast<std::size_t>(index)]);
}

// The text is not kept: PullTexts answers only with what PushTexts stored.
void ConsoleWindowSystem::SetControlText(ControlId, const std::string&) {}
void ConsoleWindowSystem::ShowControl(ControlId, bool) {}
void ConsoleWindowSystem::EnableControl(ControlId, bool) {}
void ConsoleWindowSystem::SetFocus(ControlId) {}

// As the window's pattern drop-down takes a pushed text: the first entry that begins with it,
// letter case ignored, is selected and shown; a text that begins none is shown as it is.
void ConsoleWindowSystem::PushTexts(const FormTexts& texts) {
  texts_ = texts;
  // Cleared before the search, so that a prefix matching no pattern does not leave an earlier
  // selection standing.
  listSelections_[ControlId::PatternList] = -1;
  for (std::size_t i = 0; i < kPatternList.size(); ++i) {
    // The first match wins, so the order of kPatternList decides between patterns with the same
    // beginning; an empty prefix begins every entry and takes the first.
    if (BeginsWithIgnoringCase(kPatternList[i], texts.prefix)) {
      listSelections_[ControlId::PatternList] = static_cast<int>(i);
      // The whole entry replaces the pushed text, in the entry's own letter case.
      texts_.prefix = kPatternList[i];
      return;
    }
  }
}

// ReadProfile relies on this to take the completed prefix back into the settings.
FormTexts ConsoleWindowSystem::PullTexts() { return texts_; }

void ConsoleWindowSystem::DrawPicture(const BitmapInfoHeader&, const std::uint8_t*) {}

// kob-batch never asks: it has no folder button and deletes nothing.
std::optional<std::string> ConsoleWindowSystem::BrowseFolder(const std::string&,
                                                             const std::string&) {
  return std::nullopt;
}
bool ConsoleWindowSystem::ConfirmDelete(const std::string& /*unshownPicture*/) { return false; }

}  // namespace kob
