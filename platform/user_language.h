// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <functional>

namespace kob {

// The languages of what the user reads. The program's own texts are Japanese; English is the
// translation for everyone else.
enum class Language {
  Japanese,
  English,
};

// The value of an environment variable, nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The user's language from the locale variables, read as Qt reads them: the messages locale is the
// first set of LC_ALL, LC_MESSAGES and LANG, and the first entry of LANGUAGE, a list separated by
// colons, goes before it. Japanese for a Japanese locale and for the C and POSIX locales, whose
// texts are the system's own; English for every other. As gettext does, LANGUAGE counts only
// when the messages locale is not C or POSIX, so that LC_ALL=C always gives the system's texts.
Language LanguageOf(const EnvironmentLookup& variable);

// LanguageOf this process's environment.
Language UserLanguage();

}  // namespace kob
