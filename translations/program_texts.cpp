// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "translations/program_texts.h"

#include <QString>
#include <QTranslator>

// The resource lives in a static library: its registration must be asked for by name, from
// outside any namespace.
static void InitTranslationResources() { Q_INIT_RESOURCE(kob_translations); }

namespace kob {

bool LoadProgramTexts(QTranslator& translator, Language language) {
  if (language == Language::Japanese) return false;
  InitTranslationResources();
  return translator.load(QStringLiteral(":/kob/translations/kob_en.qm"));
}

}  // namespace kob
