// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include "platform/user_language.h"

class QTranslator;

namespace kob {

// The one context of the program's texts in kob_en.ts: a text means the same wherever it is shown.
inline constexpr char kProgramTextContext[] = "KOB";

// Loads the program's texts in language into translator. The Japanese texts are the sources
// themselves, so for Japanese nothing is loaded and the result is false; for English, the
// translation built into the program. False also when it cannot be read.
bool LoadProgramTexts(QTranslator& translator, Language language);

}  // namespace kob
