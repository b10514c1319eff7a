// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kob::test {

// This process's locale variables for as long as it lives, then those it found: LANG set to lang
// (unset when empty) and LC_ALL, LC_MESSAGES and LANGUAGE unset, so that a child process started
// meanwhile sees the user's language as lang alone gives it. The tests run with LC_ALL=C.UTF-8,
// which would decide alone otherwise.
class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(const std::string& lang);
  ~LocaleEnvironment();
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace kob::test
