// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/user_language.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace kob {
namespace {

struct LanguageCase {
  const char* name;
  std::map<std::string, std::string> environment;
  Language expected;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; }

class UserLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(UserLanguageTest, FollowsTheLocaleVariables) {
  const std::map<std::string, std::string>& environment = GetParam().environment;
  const Language language = LanguageOf([&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
  EXPECT_EQ(language, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, UserLanguageTest,
    ::testing::Values(
        LanguageCase{"English", {{"LANG", "en_US.UTF-8"}}, Language::English},
        LanguageCase{"Japanese", {{"LANG", "ja_JP.UTF-8"}}, Language::Japanese},
        LanguageCase{"JapaneseEuc", {{"LANG", "ja_JP.eucJP"}}, Language::Japanese},
        LanguageCase{"CUtf8", {{"LC_ALL", "C.UTF-8"}}, Language::Japanese},
        LanguageCase{"Posix", {{"LANG", "POSIX"}}, Language::Japanese},
        LanguageCase{"NothingSet", {}, Language::Japanese},
        LanguageCase{"German", {{"LANG", "de_DE.UTF-8"}}, Language::English},
        // A language whose code begins like Japanese's is not Japanese.
        LanguageCase{"Javanese", {{"LANG", "jv_ID.UTF-8"}}, Language::English},
        // LC_ALL before LC_MESSAGES before LANG, as the C library and Qt read them.
        LanguageCase{"LcAllFirst", {{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}},
                     Language::Japanese},
        LanguageCase{"LcMessagesBeforeLang",
                     {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, Language::English},
        LanguageCase{"EmptyLcAllCountsAsUnset", {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}},
                     Language::English},
        // LANGUAGE's first entry goes before the locale, as Qt's user interface languages do...
        LanguageCase{"LanguageFirst", {{"LANGUAGE", "ja:en"}, {"LANG", "en_US.UTF-8"}},
                     Language::Japanese},
        LanguageCase{"LanguageOverJapanese", {{"LANGUAGE", "en_US:ja"}, {"LANG", "ja_JP.UTF-8"}},
                     Language::English},
        LanguageCase{"LanguageEmptyEntry", {{"LANGUAGE", ":fr"}, {"LANG", "ja_JP.UTF-8"}},
                     Language::English},
        // ...but, as in gettext, not over the C locale: LC_ALL=C gives the system's own texts.
        LanguageCase{"LanguageNotOverC", {{"LANGUAGE", "en_US"}, {"LC_ALL", "C.UTF-8"}},
                     Language::Japanese}),
    CaseName);

}  // namespace
}  // namespace kob
