// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/language.h"

#include <string>

#include <QCoreApplication>
#include <QLibraryInfo>

#include "translations/program_texts.h"

namespace kob {

WindowLanguage::WindowLanguage(Language language) : language_(language) {
  if (language == Language::Japanese) {
    // Qt's texts are English already; only Japanese needs Qt's translation.
    if (qtTexts_.load(QStringLiteral("qtbase_ja"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(&qtTexts_);
    }
  } else if (LoadProgramTexts(programTexts_, language)) {
    QCoreApplication::installTranslator(&programTexts_);
  }
}

QString TranslatedText(std::string_view source) {
  const std::string text(source);  // translate() wants a terminated UTF-8 text
  return QCoreApplication::translate(kProgramTextContext, text.c_str());
}

}  // namespace kob
