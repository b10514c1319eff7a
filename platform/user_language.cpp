// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/user_language.h"

#include <cstdlib>
#include <string_view>

namespace kob {

namespace {

// Chooses the user's language from locale variables read through a lookup function, so the same
// decision can run on the process environment or on another source. LanguageOf settles the
// messages locale first, and only if that is not C or POSIX may LANGUAGE override it. Unset and
// empty variables are treated alike.
std::string_view Variable(const EnvironmentLookup& variable, const char* name) {
  const char* value = variable(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// "ja_JP.UTF-8@x" -> "ja_JP": the locale's name without its codeset and modifier.
std::string_view WithoutCodeset(std::string_view locale) {
  // Without either character the search gives npos, and substr keeps the whole name.
  return locale.substr(0, locale.find_first_of(".@"));
}

// "ja_JP", "ja-JP" -> "ja".
std::string_view LanguageCode(std::string_view locale) {
  const std::string_view name = WithoutCodeset(locale);
  return name.substr(0, name.find_first_of("_-"));
}

bool IsJapanese(std::string_view locale) {
  const std::string_view code = LanguageCode(locale);
  // The size test comes first, so both indexes are in range and "jav" is not taken for "ja".
  return code.size() == 2 && (code[0] == 'j' || code[0] == 'J') &&
         (code[1] == 'a' || code[1] == 'A');
}

std::string_view FirstEntry(std::string_view list) {
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty()) return entry;
    if (colon == std::string_view::npos) break;
    // ":ja:en" begins with an empty entry; dropping it and its colon makes "ja" the first.
    list.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace

Language LanguageOf(const EnvironmentLookup& variable) {
  std::string_view messages;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    messages = Variable(variable, name);
    if (!messages.empty()) break;
  }
  // Stripped first, so that "C.UTF-8" counts as C.
  const std::string_view name = WithoutCodeset(messages);
  if (name.empty() || name == "C" || name == "POSIX") return Language::Japanese;
  const std::string_view preferred = FirstEntry(Variable(variable, "LANGUAGE"));
  return IsJapanese(preferred.empty() ? messages : preferred) ? Language::Japanese
                                                              : Language::English;
}

Language UserLanguage() {
  return LanguageOf([](const char* name) { return std::getenv(name); });
}

}  // namespace kob
