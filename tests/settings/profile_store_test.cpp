// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "settings/profile_store.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/text_files.h"

namespace kob {
namespace {

using test::TempFolder;

using test::ReadText;
using test::WriteText;

// ---- a save changes only the keys it writes ----

struct SaveCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  const char* text;
  std::string saved;  // the whole file after the save
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class SaveChangesOnlyItsKey : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveChangesOnlyItsKey, EveryOtherLineStaysWhereItWas) {
  const SaveCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder / "kob.ini";
  WriteText(path, c.file);
  ProfileStore profile(path);
  ASSERT_EQ(profile.Load(), ProfileLoadResult::Loaded);
  profile.WriteProfileString(c.section, c.key, c.text);
  ASSERT_TRUE(profile.Save());
  EXPECT_EQ(ReadText(path), c.saved);

  ProfileStore again(path);
  EXPECT_EQ(again.GetProfileString(c.section, c.key, "(missing)"), c.text);
  ASSERT_TRUE(again.Save());
  EXPECT_EQ(ReadText(path), c.saved) << "a save of what was read changes nothing";
}

const SaveCase kSaveCases[] = {
    {"SignatureInTheMiddle",  // two files joined with cat: the second's [Options] is a section
     "[Folder]\nInput=/a\n\xEF\xBB\xBF[Options]\nMaxPixel=24000000\n", "Options", "DoGamma", "1",
     "[Folder]\nInput=/a\n\xEF\xBB\xBF[Options]\nMaxPixel=24000000\nDoGamma=1\n"},
    {"LinesWithoutEquals",
     "[Folder]\nnot a key\nInput=/a\n[broken\n=no name\nlast words\n", "Folder", "Input", "/b",
     "[Folder]\nnot a key\nInput=/b\n[broken\n=no name\nlast words\n"},
    {"NewKeyAfterTheSectionsLastLine",
     "[Folder]\nInput=/a\nnot a key\n\n; about Options\n[Options]\n", "Folder", "Output", "/o",
     "[Folder]\nInput=/a\nnot a key\nOutput=/o\n\n; about Options\n[Options]\n"},
    {"RepeatedSectionOnlyTheFirstWritten",
     "[Folder]\nInput=/a\n[Options]\nDoGamma=1\n[Folder]\nOutput=/second\n", "Folder", "Output",
     "/o", "[Folder]\nInput=/a\nOutput=/o\n[Options]\nDoGamma=1\n[Folder]\nOutput=/second\n"},
    {"KeyWrittenTwiceOnlyTheFirstChanged", "[Folder]\nInput=/a\nMine=1\nInput=/b\n", "Folder",
     "Input", "/c", "[Folder]\nInput=/c\nMine=1\nInput=/b\n"},
    {"SpacingAroundTheValueKept", "[Folder]\n  Input  =  /a  \n\n\n[Options]\n", "Folder",
     "Input", "/b", "[Folder]\n  Input  =  /b  \n\n\n[Options]\n"},
    {"EmptyValueFilled", "[Folder]\nInput=\nOutput= \n", "Folder", "Output", "/o",
     "[Folder]\nInput=\nOutput= /o\n"},
    {"NewSectionAtTheEnd", "; only a comment", "Position", "Picture", "1 2",
     "; only a comment\n\n[Position]\nPicture=1 2\n"},
    {"WindowsLineEndsKept", "[Folder]\r\nInput=/a\r\n\r\n[Options]\r\n", "Folder", "Prefix", "###",
     "[Folder]\r\nInput=/a\r\nPrefix=###\r\n\r\n[Options]\r\n"},
    {"LastLineWithoutLineEnd", "[Folder]\nInput=/a", "Folder", "Output", "/o",
     "[Folder]\nInput=/a\nOutput=/o\n"},
    // Found by the fuzzer: a line added with the lone "\r" of the file's first line, in front of
    // a blank line, joined it to "\r\n" and the blank line was gone at the next reading.
    {"LoneCarriageReturnDoesNotSwallowABlankLine", "x=1\r[Options]\nDoGamma=1\n\n[Position]\n",
     "Options", "MaxPixel", "24000000",
     "x=1\r[Options]\nDoGamma=1\nMaxPixel=24000000\n\n[Position]\n"},
    {"NewSectionAfterALoneCarriageReturn", "[A]\rx=1\r", "B", "k", "v", "[A]\rx=1\r[B]\nk=v\n"},
    {"QuotedValueKeptWhenUnchanged", "[Folder]\nInput=\"/media/me/card\"\n", "Folder", "Input",
     "/media/me/card", "[Folder]\nInput=\"/media/me/card\"\n"},
    {"QuotedValueChanged", "[Folder]\nInput=\"/media/me/card\"\n", "Folder", "Input", " /x ",
     "[Folder]\nInput=\" /x \"\n"},
};

INSTANTIATE_TEST_SUITE_P(OddFiles, SaveChangesOnlyItsKey, ::testing::ValuesIn(kSaveCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- values as the Windows profile functions read them ----

TEST(ProfileValuesTest, QuotesAroundAValueAreRemovedAndOnlyTheFirstSectionIsRead) {
  TempFolder folder;
  const std::string path = folder / "kob.ini";
  WriteText(path,
             "Before=any section\n"
             "[Folder]\n"
             "Input=\"/media/me/card\"\n"
             "Output='/home/me'\n"
             "Prefix=\"YYMMDD\n"
             "A=\"\"\n"
             "B=\"  spaced  \"\n"
             "C=  \"inner\" quotes \"  \n"
             "D=\"'mixed\"\n"
             "E=\"\n"
             "[Options]\n"
             "MaxPixel=\"24000000\"\n"
             "[Folder]\n"
             "Later=never read\n");
  ProfileStore profile(path);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"Folder", "Input", "/media/me/card"}, {"Folder", "Output", "/home/me"},
      {"Folder", "Prefix", "\"YYMMDD"},      {"Folder", "A", ""},
      {"Folder", "B", "  spaced  "},         {"Folder", "C", "inner\" quotes "},
      {"Folder", "D", "'mixed"},             {"Folder", "E", "\""},
      {"Folder", "Later", "(missing)"},      {"", "Before", "(missing)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile.GetProfileString(c.section, c.key, "(missing)"), c.value) << c.key;
  }
  EXPECT_EQ(profile.GetProfileInt("Options", "MaxPixel", 0), 24000000);
}

TEST(ProfileValuesTest, ATextTheNextLoadCouldNotReadIsNotStored) {
  TempFolder folder;
  const std::string path = folder / "kob.ini";
  WriteText(path, "[Folder]\nInput=/old\n");
  ProfileStore profile(path);
  const std::string texts[] = {"/a\nb", "/a\rb", std::string("/a\0b", 4), "/\xFF\xFE",
                               "/\xE5\x86"};  // a line break, a NUL, bytes that are not UTF-8
  for (const std::string& text : texts) {
    profile.WriteProfileString("Folder", "Input", text);
    EXPECT_EQ(profile.GetProfileString("Folder", "Input", ""), "/old");
  }
  ASSERT_TRUE(profile.Save());
  EXPECT_EQ(ReadText(path), "[Folder]\nInput=/old\n");
}

// ---- a save killed half way ----

// A process killed at any moment of a save leaves the profile either as it was or as the save
// made it, complete, and no temporary file that is not complete.
TEST(ProfileKillTest, AKillInTheMiddleOfASaveLeavesTheOldOrTheNewProfile) {
  TempFolder folder;
  const std::string path = folder / "kob.ini";
  const std::string padding(20000, 'x');  // a save of several writes' length
  const std::string start = "; kept\n[Folder]\nInput=/start\nPad=" + padding + "\n";
  const auto withInput = [&](const std::string& input) {
    return "; kept\n[Folder]\nInput=" + input + "\nPad=" + padding + "\n";
  };
  const std::vector<std::string> contents = {start, withInput("/even"), withInput("/odd")};
  WriteText(path, start);

  std::mt19937 random(20260101);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (int i = 0; i < 100000; ++i) {
        ProfileStore profile(path);
        profile.Load();
        profile.WriteProfileString("Folder", "Input", i % 2 == 0 ? "/even" : "/odd");
        profile.Save();
      }
      _exit(0);
    }
    // A moment within the first few saves.
    usleep(std::uniform_int_distribution<useconds_t>(200, 8000)(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";

    ProfileStore profile(path);
    ASSERT_EQ(profile.Load(), ProfileLoadResult::Loaded);
    const std::string bytes = ReadText(path);
    EXPECT_NE(std::find(contents.begin(), contents.end(), bytes), contents.end()) << bytes.size();
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      if (entry.path() == path || entry.path().filename() == ".kob.ini.lock") continue;
      // Only a complete file ever takes a name; one caught between its name and its rename
      // holds all of a save.
      EXPECT_NE(std::find(contents.begin(), contents.end(), ReadText(entry.path())),
                contents.end())
          << entry.path();
      std::filesystem::remove(entry.path());
    }
  }
}

}  // namespace
}  // namespace kob
