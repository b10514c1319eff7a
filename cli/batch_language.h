// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

#include "platform/user_language.h"

namespace kob {

// kob-batch's system messages in the user's language, from the translation the window uses, so
// that both say the same words. kob-batch's own lines ("kob-batch: ...") are English whatever
// the language.

// Loads the texts of language for the rest of the process; before it is called, and for
// Japanese, every text is its source. Called once, before any thread that translates starts.
void UseBatchLanguage(Language language);

// A text of the program (its Japanese source) in the language in use. Safe on any thread.
std::string TranslateBatchText(const char* source);

}  // namespace kob
