// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The values the bash completion offers for kob-batch's list options are the window's lists,
// entry for entry and in their order: a list changed in one place only fails here.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "settings/conversion_settings.h"
#include "tests/support/text_files.h"

namespace kob {
namespace {

// The words of the completion file's variable name='...', which may run over several lines.
std::vector<std::string> CompletionWords(const std::string& file, const std::string& name) {
  std::smatch found;
  const std::regex assignment(name + "='([^']*)'");
  if (!std::regex_search(file, found, assignment)) return {};
  std::istringstream words(found[1].str());
  std::vector<std::string> list;
  for (std::string word; words >> word;) list.push_back(word);
  return list;
}

template <typename List>
std::vector<std::string> Entries(const List& list) {
  return {list.begin(), list.end()};
}

TEST(CompletionListsTest, EveryListOptionOffersTheWindowsListInItsOrder) {
  const std::string file = test::ReadText(std::string(KOB_SOURCE_DIR) + "/data/kob-batch.bash");
  ASSERT_FALSE(file.empty());
  struct Case {
    const char* variable;
    std::vector<std::string> entries;
  };
  for (const Case& c : {Case{"_kob_batch_gamma", Entries(kGammaList)},
                        Case{"_kob_batch_saturation", Entries(kSaturationList)},
                        Case{"_kob_batch_size", Entries(kSizeList)},
                        Case{"_kob_batch_quality", Entries(kQualityList)},
                        Case{"_kob_batch_pattern", Entries(kPatternList)}}) {
    SCOPED_TRACE(c.variable);
    EXPECT_EQ(CompletionWords(file, c.variable), c.entries);
  }
}

}  // namespace
}  // namespace kob
