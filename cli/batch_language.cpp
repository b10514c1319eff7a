// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "cli/batch_language.h"

#include <mutex>

#include <QString>
#include <QTranslator>

#include "translations/program_texts.h"

namespace kob {

namespace {

// The one translation of the process. Read without an application object: kob-batch has none,
// and QTranslator's lookups need none. The mutex keeps the conversion threads' lookups apart.
struct BatchTexts {
  std::mutex mutex;
  QTranslator translator;
  bool loaded = false;
};

// Never destroyed: at the process's end Qt's own statics may already be gone.
BatchTexts& Texts() {
  static BatchTexts* const texts = new BatchTexts;
  return *texts;
}

}  // namespace

void UseBatchLanguage(Language language) {
  BatchTexts& texts = Texts();
  const std::lock_guard lock(texts.mutex);
  texts.loaded = LoadProgramTexts(texts.translator, language);
}

std::string TranslateBatchText(const char* source) {
  BatchTexts& texts = Texts();
  const std::lock_guard lock(texts.mutex);
  if (!texts.loaded) return source;
  const QString translated = texts.translator.translate(kProgramTextContext, source);
  return translated.isEmpty() ? std::string(source) : translated.toStdString();
}

}  // namespace kob
