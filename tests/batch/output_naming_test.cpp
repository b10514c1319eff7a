// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/output_naming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/batch/batch_test_support.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using test::TempFolder;

// Checks how output file names are built from a date, a folder and a prefix pattern, and how a
// free name is found. One OutputNaming object keeps a counter and the last name base between
// calls, so the order of calls within a test decides the numbers expected. NameAndWrite asks for a
// name and then creates that file, which makes it taken for the next call. Tests that call
// MakeOutputName directly leave the disk as it is, to look at the counter alone or at folders that
// do not exist.
constexpr PictureDate kDate{97, 8, 13, 13, 5, 9};

// The temporary stream is closed at the end of the statement, so the file exists on disk before
// the next name is asked for.
void Touch(const std::string& path) { std::ofstream(path).put('x'); }

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and a
// fresh counter.
class NamingTest : public ::testing::Test {
 protected:
  // The name of the next picture; it is then written, as the run writes it.
  std::string NameAndWrite(const PictureDate& date, const std::string& prefix) {
    // The name comes back with its folder in front, so it can be created and compared with In() as
    // it is.
    std::string name = naming.MakeOutputName(date, folder.str(), prefix, files);
    Touch(name);
    return name;
  }
  std::string In(const std::string& name) const { return folder / name; }

  TempFolder folder;
  LinuxFileSystem files;
  OutputNaming naming;
};

struct PatternCase {
  const char* prefix;
  const char* first;
  const char* second;
};

// GoogleTest finds this function by argument lookup and shows the prefix in failure messages;
// without it, the raw bytes of the struct would be printed.
void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.prefix; }

class PatternTest : public NamingTest, public ::testing::WithParamInterface<PatternCase> {};

// The same date is passed twice. Patterns with a counter go from 001 to 002, while time patterns
// raise their last field: 1305 becomes 1306, and 130509 becomes 130510.
TEST_P(PatternTest, FirstAndSecondNameOfTheSameMoment) {
  EXPECT_EQ(NameAndWrite(kDate, GetParam().prefix), In(GetParam().first));
  EXPECT_EQ(NameAndWrite(kDate, GetParam().prefix), In(GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(
    SixPatternsAndATypedPrefix, PatternTest,
    ::testing::Values(PatternCase{"###", "001.jpg", "002.jpg"},
                      PatternCase{"YYMMDD##", "97081301.jpg", "97081302.jpg"},
                      PatternCase{"YYMMDD-###", "970813-001.jpg", "970813-002.jpg"},
                      PatternCase{"YY-MM-DD-###", "97-08-13-001.jpg", "97-08-13-002.jpg"},
                      PatternCase{"YYMMDD-HHMM", "970813-1305.jpg", "970813-1306.jpg"},
                      PatternCase{"YYMMDD-HHMMSS", "970813-130509.jpg", "970813-130510.jpg"},
                      PatternCase{"trip", "trip001.jpg", "trip002.jpg"},
                      // Patterns are compared exactly: small letters make a typed text.
                      PatternCase{"yymmdd##", "yymmdd##001.jpg", "yymmdd##002.jpg"},
                      // A typed text is never formatted: a "%" stays.
                      PatternCase{"50%d", "50%d001.jpg", "50%d002.jpg"}),
    [](const auto& param) {
      // The prefix as a test name, which takes only letters, digits and '_': "YY-MM-DD-###"
      // becomes "YY_MM_DD_NNN".
      std::string name;
      for (const char c : std::string(param.param.prefix)) {
        if (c == '#') {
          name += 'N';
        } else if (c == '%') {
          name += "Percent";
        } else if (c == '-') {
          name += '_';
        } else {
          name += c;
        }
      }
      // Names within a suite must differ. "YYMMDD##" and "yymmdd##" become "YYMMDDNN" and
      // "yymmddNN", which differ by letter case, so this function must not fold case.
      return name;
    });

TEST_F(NamingTest, TwoDigitCounterTurnsToThreeAt100AndEndsInTheFallback) {
  // Creates 97081301.jpg to 97081399.jpg. The number is appended without padding, so the prefix
  // brings the zero for values below 10.
  for (int i = 1; i < 100; ++i) Touch(In(test::Numbered(i < 10 ? "9708130" : "970813", i)));
  EXPECT_EQ(NameAndWrite(kDate, "YYMMDD##"), In("970813100.jpg"));
  EXPECT_EQ(naming.nameCounter, 101);
  // Jumps to the last three-digit number. The date and pattern stay the same as in the call
  // before, so the base matches and the counter set here is used instead of restarting at 1.
  naming.nameCounter = 999;
  EXPECT_EQ(NameAndWrite(kDate, "YYMMDD##"), In("970813999.jpg"));
  // With 999 used up, the digits become "xxx". Nothing is written here, and the second call shows
  // that the counter stays at 1000 and the same fallback comes back.
  EXPECT_EQ(naming.MakeOutputName(kDate, folder.str(), "YYMMDD##", files), In("970813xxx.jpg"));
  EXPECT_EQ(naming.nameCounter, 1000);
  EXPECT_EQ(naming.MakeOutputName(kDate, folder.str(), "YYMMDD##", files), In("970813xxx.jpg"));
}

TEST_F(NamingTest, ANewDayRestartsTheCounter) {
  NameAndWrite(kDate, "YYMMDD-###");
  NameAndWrite(kDate, "YYMMDD-###");
  // The day is part of the base: "970813-" becomes "970814-", so counting starts again at 001
  // although two names were already given out.
  EXPECT_EQ(NameAndWrite({97, 8, 14, 9, 0, 0}, "YYMMDD-###"), In("970814-001.jpg"));
}

TEST_F(NamingTest, TimeFieldsCountPast59AndEndInTheFallback) {
  // With 13:59 taken, the minute field goes on to 60 and does not carry into 14:00.
  Touch(In("970813-1359.jpg"));
  EXPECT_EQ(NameAndWrite({97, 8, 13, 13, 59, 0}, "YYMMDD-HHMM"), In("970813-1360.jpg"));
  // Together with 1359 and the 1360 just written, this takes every minute value from 59 to 99, so
  // no two-digit value is left.
  for (int t = 61; t < 100; ++t) Touch(In(test::Numbered("970813-13", t)));
  EXPECT_EQ(naming.MakeOutputName({97, 8, 13, 13, 59, 0}, folder.str(), "YYMMDD-HHMM", files),
            In("970813-13xx.jpg"));
}

TEST_F(NamingTest, TheYear2000IsZeroZero) {
  EXPECT_EQ(NameAndWrite({0, 1, 2, 3, 4, 5}, "YY-MM-DD-###"), In("00-01-02-001.jpg"));
}

TEST_F(NamingTest, AtStartExistingNamesAreSkipped) {
  // Creates 001.jpg to 005.jpg. The counter starts at 1, passes the five taken names, uses 6 and
  // is left at 7, the next number to try.
  for (int i = 1; i <= 5; ++i) Touch(In(test::Numbered("00", i)));
  EXPECT_EQ(NameAndWrite(kDate, "###"), In("006.jpg"));
  EXPECT_EQ(naming.nameCounter, 7);
}

TEST_F(NamingTest, DeletedNamesAreNotUsedAgain) {
  for (int i = 0; i < 10; ++i) NameAndWrite(kDate, "###");
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    std::filesystem::remove(entry.path());
  }
  // The folder is empty again, yet the number continues after 010: the counter decides where the
  // search starts, and the folder can only push it further.
  EXPECT_EQ(NameAndWrite(kDate, "###"), In("011.jpg"));
}

TEST_F(NamingTest, AFolderOfTheNameCountsAsTaken) {
  std::filesystem::create_directory(In("001.jpg"));
  EXPECT_EQ(NameAndWrite(kDate, "###"), In("002.jpg"));
}

TEST_F(NamingTest, BaseComparedIgnoringCase) {
  // The counter goes on when only the letter case of the folder changes.
  const std::string upper = folder.str() + "/OUT";
  // Neither folder is created, so no name is taken on disk and the numbers come from the counter
  // alone. The result keeps the spelling of the folder that was passed in.
  const std::string lower = folder.str() + "/out";
  EXPECT_EQ(naming.MakeOutputName(kDate, upper, "###", files), upper + "/001.jpg");
  EXPECT_EQ(naming.MakeOutputName(kDate, lower, "###", files), lower + "/002.jpg");
  // Another pattern in between restarts it at 1.
  EXPECT_EQ(naming.MakeOutputName(kDate, lower, "trip", files), lower + "/trip001.jpg");
  EXPECT_EQ(naming.MakeOutputName(kDate, lower, "###", files), lower + "/001.jpg");
}

TEST_F(NamingTest, TimePatternsAlsoResetTheBase) {
  NameAndWrite(kDate, "###");
  NameAndWrite(kDate, "YYMMDD-HHMMSS");
  // The base leaves out the seconds, the field that is counted up. The counter stood at 2 after
  // the first name and is back at 1.
  EXPECT_EQ(naming.lastNameBase, In("970813-1305"));
  EXPECT_EQ(naming.nameCounter, 1);
}

TEST_F(NamingTest, RootFolderAndTrailingSeparatorGetOneSeparator) {
  // Only the first two characters are compared, because the number depends on what the root folder
  // holds. A doubled separator would give "//".
  EXPECT_EQ(naming.MakeOutputName(kDate, "/", "###", files).substr(0, 2), "/0");
  EXPECT_EQ(naming.MakeOutputName(kDate, folder.str() + "/", "trip", files), In("trip001.jpg"));
}

TEST_F(NamingTest, TheGivenTestDecidesWhatIsTaken) {
  // kob-batch hands names out before writing; names it handed out count as taken.
  const auto taken = [](const std::string& path) { return path.ends_with("-1305.jpg"); };
  EXPECT_EQ(naming.MakeOutputName(kDate, "/o", "YYMMDD-HHMM", taken), "/o/970813-1306.jpg");
}

}  // namespace
}  // namespace kob
