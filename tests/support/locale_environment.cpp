// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/locale_environment.h"

#include <cstdlib>

namespace kob::test {

namespace {

// Swaps the process's locale variables for one LANG value and puts the old ones back on
// destruction; an absent value is kept as nullopt, so a variable that was unset is unset again
// instead of becoming empty.
void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace

LocaleEnvironment::LocaleEnvironment(const std::string& lang) {
  for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
    const char* value = std::getenv(name);
    // Copied before unsetenv, which may invalidate getenv's pointer.
    saved_.emplace_back(name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
    unsetenv(name);
  }
  if (!lang.empty()) setenv("LANG", lang.c_str(), 1);
}

LocaleEnvironment::~LocaleEnvironment() {
  for (const auto& [name, value] : saved_) SetVariable(name, value);
}

}  // namespace kob::test
