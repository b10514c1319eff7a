// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The profile's table of keys against what the manual pages and the README say
// of each key: every key is described with its default where a reader looks for
// it.

#include "settings/profile_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kob {
namespace {

// Reads the documentation from the source tree as lines and looks up every entry of kProfileKeys
// in it. For a manual page, the text of a key's entry is cut out first and then searched for the
// default in roff spelling; for the README, the key's table row is matched by its opening cells. A
// file that cannot be opened yields no lines, which the tests check before looking up keys.
std::vector<std::string> FileLines(const std::string& name) {
  std::ifstream in(std::string(KOB_SOURCE_DIR) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// roff writes every minus as \-.
std::string Roff(std::string_view text) {
  // A default of "-1" becomes "\-1", the form searched for in a page.
  std::string roff;
  for (const char c : text) {
    if (c == '-') roff.push_back('\\');
    roff.push_back(c);
  }
  return roff;
}

bool StartsWith(const std::string& line, std::string_view start) {
  // A line shorter than start compares unequal, so short and empty lines need no check of their
  // own.
  return line.compare(0, start.size(), start) == 0;
}

// The entry of a key in a manual page's PROFILE section, under the subsection
// or tag of its section: from the line that names it in bold to the next
// paragraph. Empty when none.
std::string ManPageEntry(const std::vector<std::string>& lines, const ProfileKey& key) {
  bool inProfile = false, inSection = false;
  std::string heading = "[";
  heading.append(key.section).append("]");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Any other .SH heading ends the profile part, so a like-named .SS elsewhere is not taken.
    if (StartsWith(line, ".SH")) inProfile = line == ".SH PROFILE";
    if (!inProfile) continue;
    if (StartsWith(line, ".SS")) inSection = line == ".SS " + heading;
    // The name must fill the whole .B line right after a .TP; testing i == 0 first keeps lines[i -
    // 1] within the vector.
    if (!inSection || line != ".B " + std::string(key.name) || i == 0 || lines[i - 1] != ".TP") {
      continue;
    }
    std::string entry;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      if (StartsWith(lines[j], ".TP") || StartsWith(lines[j], ".SS") ||
          StartsWith(lines[j], ".SH")) {
        break;
      }
      entry += lines[j] + "\n";
    }
    return entry;
  }
  return "";
}

TEST(ProfileKeysTest, EveryKeyHasOneEntryWithItsDefaultAndMeaning) {
  std::set<std::string> names;
  for (const ProfileKey& key : kProfileKeys) {
    // Names must be unique across all sections, not just within one.
    EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name << " twice";
    EXPECT_FALSE(key.defaultText.empty()) << key.name;
    EXPECT_FALSE(key.meaning.empty()) << key.name;
    // For the remaining types the default's text must be exactly its number in decimal: 1 goes
    // with "1", not "01".
    if (key.type != ProfileKeyType::kText && key.type != ProfileKeyType::kNumbers) {
      EXPECT_EQ(key.defaultText, std::to_string(key.defaultValue)) << key.name;
    }
  }
}

class ManPageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ManPageTest, DescribesEveryKeyWithItsDefault) {
  const std::vector<std::string> lines = FileLines(GetParam());
  ASSERT_FALSE(lines.empty()) << GetParam();
  for (const ProfileKey& key : kProfileKeys) {
    const std::string entry = ManPageEntry(lines, key);
    EXPECT_FALSE(entry.empty()) << GetParam() << " has no entry .TP / .B " << key.name
                                << " under .SS [" << key.section << "]";
    // A missing entry is reported once, without two more failures about its text.
    if (entry.empty()) continue;
    EXPECT_NE(entry.find("Default"), std::string::npos) << key.name << ":\n" << entry;
    EXPECT_NE(entry.find(Roff(key.defaultText)), std::string::npos)
        << GetParam() << ": " << key.name << " without its default " << key.defaultText << ":\n"
        << entry;
  }
}

INSTANTIATE_TEST_SUITE_P(BothPages, ManPageTest,
                         ::testing::Values("docs/kob.1", "docs/kob-batch.1"),
                         [](const ::testing::TestParamInfo<const char*>& page) {
                           // Test names allow no slashes or dots, so the path cannot serve as one.
                           return std::string(page.param).find("batch") != std::string::npos
                                      ? std::string("KobBatch")
                                      : std::string("Kob");
                         });

TEST(ReadmeTest, TheTableOfKeysNamesEveryKeyWithItsDefault) {
  const std::vector<std::string> lines = FileLines("README.md");
  ASSERT_FALSE(lines.empty());
  for (const ProfileKey& key : kProfileKeys) {
    std::string start = "| `[";
    start.append(key.section).append("]` | `").append(key.name).append("` | ");
    int rows = 0;
    for (const std::string& line : lines) {
      if (!StartsWith(line, start)) continue;
      ++rows;
      // With section Options and key DoGamma, start is 28 characters long; a next " | " at 29
      // gives a cell of one character. Without a further separator, substr stops at the line's
      // end.
      const std::string defaultCell =
          line.substr(start.size(), line.find(" | ", start.size()) - start.size());
      EXPECT_NE(defaultCell.find(key.defaultText), std::string::npos)
          << key.name << ": the default is " << key.defaultText << ", not " << defaultCell;
    }
    // Fails for a missing row as well as for a repeated one.
    EXPECT_EQ(rows, 1) << "README.md: a row " << start << "...";
  }
}

}  // namespace
}  // namespace kob
