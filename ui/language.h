// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string_view>

#include <QString>
#include <QTranslator>

#include "platform/user_language.h"

namespace kob {

// The window's language, installed in the application for as long as it lives: for English the
// program's English texts, for Japanese Qt's own Japanese texts (the folder chooser, the standard
// buttons), so that Qt's dialogs speak the window's language.
class WindowLanguage {
 public:
  explicit WindowLanguage(Language language);
  WindowLanguage(const WindowLanguage&) = delete;
  WindowLanguage& operator=(const WindowLanguage&) = delete;

  Language language() const { return language_; }

 private:
  Language language_;
  QTranslator qtTexts_;       // removed from the application by its destructor
  QTranslator programTexts_;
};

// A text of the program (its Japanese source) in the installed language: the source itself when
// no translation is installed or the text has none.
QString TranslatedText(std::string_view source);

}  // namespace kob
