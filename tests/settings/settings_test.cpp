// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_files.h"
#include "tests/support/unwritable_path.h"
#include "settings/conversion_settings.h"
#include "settings/profile_store.h"

namespace kob {
namespace {

using test::RecordingWindowSystem;
using test::TempFolder;
using test::UnwritablePath;

// The recorder, also noting the order in which the lists are selected.
class OrderRecordingWindow : public RecordingWindowSystem {
 public:
  // The call is passed on to the base recorder after its list is noted, because the tests later
  // read the selection back from there. Just the list is noted, not the index. Selections a test
  // makes itself are added too, so an order check has to come straight after loading.
  void SelectListEntry(ControlId list, int index) override {
    selectOrder.push_back(list);
    RecordingWindowSystem::SelectListEntry(list, index);
  }
  std::vector<ControlId> selectOrder;
};

using test::ReadText;
using test::WriteText;

// The names in folder but the lock file that saves share, which stays beside the profile.
std::vector<std::string> NamesIn(const std::string& folder) {
  // The directory iterator gives names in no fixed order, and the result is not sorted. The
  // callers compare it with an empty list or with the single name kob.ini, where order plays no
  // part; a test expecting two names would have to sort first.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() == ".kob.ini.lock") continue;
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// The tests compare the recorded messages as whole strings, so this has to match the store's
// wording character for character, with the path as it was given to ProfileStore.
std::string UnreadableMessage(const std::string& path) {
  return "設定ファイル【" + path +
         "】を読み込めませんでした。既定の設定を使い、このファイルは書き換えません";
}

std::string NotSavedMessage(const std::string& path) {
  return "設定ファイル【" + path + "】を保存できませんでした";
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // HOME counts only when it is an absolute path. When it is unset, empty or relative, the
  // account's entry in the user database decides, and "/" stands in when the user id has no entry.
  if (home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? entry->pw_dir : "/";
}

std::string UserName() {
  // The name comes from the real user id and not from an environment variable, so the expected
  // default holds under any setting of USER.
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? entry->pw_name : "";
}

// A program run: a store on the profile in a temporary folder, the form's recorder and the one
// settings record.
class SettingsTest : public ::testing::Test {
 protected:
  std::string ProfilePath() const { return folder_ / "kob.ini"; }

  // What the form does after LoadSettings: it shows the three texts.
  void Load() {
    // The order matters. LoadSettings fills the record first, then its three texts are copied to
    // the window. SaveSettings pulls the texts back from the window, so without the copy a save
    // would take the recorder's own texts for changes the user made.
    store_.LoadSettings(settings_, window_);
    window_.texts = {settings_.inputFolder, settings_.outputFolder, settings_.prefix};
  }

  // A later start of the program on the same file.
  ConversionSettings Reload() const {
    // A new ProfileStore, SettingsStore and window are built for each call, so what comes back was
    // read from the file and cannot be left over from the fixture's store_. The fixture's record
    // is untouched, which lets a test compare the two.
    ProfileStore profile(ProfilePath());
    SettingsStore store(profile);
    RecordingWindowSystem window;
    ConversionSettings settings;
    store.LoadSettings(settings, window);
    return settings;
  }

  // The order of these members is the order they are built in: profile_ needs the folder's path
  // and store_ takes profile_. They are destroyed in reverse, so the folder outlives both stores.
  TempFolder folder_;
  ProfileStore profile_{folder_ / "kob.ini"};
  SettingsStore store_{profile_};
  OrderRecordingWindow window_;
  ConversionSettings settings_;
};

// ---- first start and the defaults ----

TEST_F(SettingsTest, FirstStartGivesTheDefaults) {
  // Missing is a result of its own, apart from Unreadable. Both give the defaults, but a missing
  // profile may still be created by a save while an unreadable one is left alone.
  EXPECT_EQ(profile_.Load(), ProfileLoadResult::Missing);
  Load();

  EXPECT_EQ(settings_.inputFolder, "/media/" + UserName());
  EXPECT_EQ(settings_.outputFolder, HomeFolder());
  EXPECT_EQ(settings_.prefix, "YY-MM-DD-###");
  EXPECT_EQ(settings_.doGamma, 0);
  EXPECT_EQ(settings_.doSaido, 0);
  EXPECT_EQ(settings_.doResize, 0);
  EXPECT_EQ(settings_.doQuality, 0);
  EXPECT_EQ(settings_.maxPixel, kDefaultMaxPixel);
  EXPECT_EQ(settings_.picturePos, (std::array<int, 2>{0, 0}));
  // A card of today: turned upright, dated and named by the date taken, its EXIF kept without
  // where it was taken.
  EXPECT_EQ(settings_.autoRotate, 1);
  EXPECT_EQ(settings_.dateSource, 1);
  EXPECT_EQ(settings_.keepExif, 1);
  EXPECT_EQ(settings_.keepLocation, 0);

  struct Expected {
    ControlId list;
    int ConversionSettings::*field;
    int index;
    const char* text;
  };
  const Expected expected[] = {
      {ControlId::GammaRedList, &ConversionSettings::gammaR, 16, "1.00"},
      {ControlId::GammaGreenList, &ConversionSettings::gammaG, 16, "1.00"},
      {ControlId::GammaBlueList, &ConversionSettings::gammaB, 16, "1.00"},
      {ControlId::SaturationList, &ConversionSettings::saido, 14, "1.00"},
      {ControlId::SizeList, &ConversionSettings::resize, 1, "640x480"},
      {ControlId::QualityList, &ConversionSettings::quality, 4, "75"},
  };
  std::vector<ControlId> order;
  for (const Expected& e : expected) {
    EXPECT_EQ(settings_.*e.field, e.index) << ToInt(e.list);
    EXPECT_EQ(SelectedListText(window_, e.list), e.text) << ToInt(e.list);
    order.push_back(e.list);
  }
  // Comparing the whole vectors checks the order and also that each list was selected once, with
  // no further selection during loading.
  EXPECT_EQ(window_.selectOrder, order) << "lists 1030, 1031, 1032, 1033, 1034, 1017";
  EXPECT_EQ(window_.pushCount, 0) << "the form pushes the texts itself";
  EXPECT_TRUE(window_.messages.empty());

  // With no MainFrame key the rectangle passed in is not used at all: the result is the program's
  // own 10, 10, 567, 440. The passed numbers serve when the key exists but holds too few, as
  // MainFrameReadsUpToFourNumbers shows.
  const FramePlacement placement = store_.LoadFramePlacement({30, 40, 800, 600});
  EXPECT_EQ(placement.x, 10);
  EXPECT_EQ(placement.y, 10);
  EXPECT_EQ(placement.width, 567);
  EXPECT_EQ(placement.height, 440);
  EXPECT_FALSE(std::filesystem::exists(ProfilePath())) << "loading writes nothing";
}

TEST_F(SettingsTest, EmptyValueIsNotAMissingValue) {
  // Input and Prefix are present but empty and stay empty, while Output is absent and becomes the
  // home folder. An empty number reads as 0: that is a valid DoGamma, but MaxPixel must be
  // positive, so there the default steps in.
  WriteText(ProfilePath(), "[Folder]\nInput=\nPrefix=\n[Options]\nDoGamma=\nMaxPixel=\n");
  Load();
  EXPECT_EQ(settings_.inputFolder, "");
  EXPECT_EQ(settings_.outputFolder, HomeFolder());
  EXPECT_EQ(settings_.prefix, "");
  EXPECT_EQ(settings_.doGamma, 0);
  EXPECT_EQ(settings_.maxPixel, kDefaultMaxPixel);
  // The default passed in is returned when the key or its section is absent, but not when the
  // value is empty.
  EXPECT_EQ(profile_.GetProfileString("Folder", "Input", "D:\\"), "");
  EXPECT_EQ(profile_.GetProfileString("Folder", "Missing", "D:\\"), "D:\\");
  EXPECT_EQ(profile_.GetProfileString("Missing", "Input", "D:\\"), "D:\\");

  // An empty text has to be written back as "Input=" with nothing after it. If the save dropped
  // the key, the next start would put the default folder where the user had cleared the field.
  store_.SaveSettings(settings_, window_);
  EXPECT_NE(ReadText(ProfilePath()).find("\nInput=\n"), std::string::npos);
  EXPECT_EQ(Reload().inputFolder, "");
}

TEST_F(SettingsTest, SectionsAndKeysIgnoreLetterCase) {
  WriteText(ProfilePath(), "[folder]\nINPUT=/card\n[options]\ndogamma=1\ngamma_r=3\n");
  Load();
  EXPECT_EQ(settings_.inputFolder, "/card");
  EXPECT_EQ(settings_.doGamma, 1);
  EXPECT_EQ(settings_.gammaR, 3);

  // One text is changed, so the save has one existing entry to replace and others, such as
  // gamma_r, to leave alone.
  window_.texts.inputFolder = "/other";
  store_.SaveSettings(settings_, window_);
  const std::string saved = ReadText(ProfilePath());
  // The entries found are replaced where they are, spelled as the user spelled them.
  EXPECT_NE(saved.find("[folder]\nINPUT=/other\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("dogamma=1\ngamma_r=3\n"), std::string::npos) << saved;
  // A lookup that minded letter case would add a second [Folder] section or a second Input key
  // beside the user's own. These three searches show that no such double was added.
  EXPECT_EQ(saved.find("[Folder]"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Input="), std::string::npos) << saved;
  EXPECT_EQ(saved.find("DoGamma="), std::string::npos) << saved;
}

// ---- what the program does not own stays as it was ----

constexpr const char* kHandWrittenProfile =
    "; kob settings, edited by hand\n"
    "\n"
    "\n"
    "; the card and the output\n"
    "[Folder]\n"
    "Input=/media/me/CARD\n"
    "Output=/home/me/Pictures\n"
    "Prefix=YYMMDD-###\n"
    "\n"
    "; not the program's\n"
    "Mine=keep me\n"
    "\n"
    "\n"
    "[Recent File List]\n"
    "File1=/home/me/a.kob\n"
    "\n"
    "\n"
    "[Options]\n"
    "DoGamma=1\n"
    "DoSaido=0\n"
    "DoResize=1\n"
    "DoQuality=0\n"
    "MaxPixel=786432\n"
    "Gamma_R=16\n"
    "Gamma_G=15\n"
    "Gamma_B=14\n"
    "Saido=14\n"
    "Resize=4\n"
    "Quality=4\n"
    "Extra=;#\\ x\n"
    "\n"
    "\n"
    "[Position]\n"
    "Picture=0 0\n"
    "MainFrame=100 50 600 450\n"
    "\n"
    "; a last word\n";

TEST_F(SettingsTest, KeepsEverythingElseByteForByte) {
  WriteText(ProfilePath(), kHandWrittenProfile);
  ASSERT_EQ(profile_.Load(), ProfileLoadResult::Loaded);
  Load();
  store_.SaveSettings(settings_, window_);
  // These are the numbers MainFrame already holds, so this save too has nothing to change.
  store_.SaveFramePlacement({100, 50, 600, 450});
  EXPECT_EQ(ReadText(ProfilePath()), kHandWrittenProfile);

  window_.SelectListEntry(ControlId::QualityList, 0);
  store_.SaveSettings(settings_, window_);
  std::string expected = kHandWrittenProfile;
  // The search cannot stop at the DoQuality line, since that one holds 0 and not 4. The 9 is the
  // length of "Quality=4", and the replacement is just as long, so the rest of the expected text
  // does not move.
  expected.replace(expected.find("Quality=4"), 9, "Quality=0");
  EXPECT_EQ(ReadText(ProfilePath()), expected);
}

// ---- what others wrote while the window was open ----

// An editor, kob-batch's user or a second window changes the profile behind the store: a save
// keeps their lines and values, and changes only what this window changed since it read them.
TEST_F(SettingsTest, ASaveKeepsWhatOthersWroteMeanwhile) {
  WriteText(ProfilePath(),
            "[Folder]\nInput=/card\nOutput=/out\nPrefix=###\n"
            "[Options]\nMaxPixel=786432\nQuality=4\nGamma_R=16\n");
  Load();
  // Three versions of a value meet in the save: the one read at loading, the one now in the file
  // and the one in the window. Gamma_R was read as 16 and is still 16 in the window, so the file's
  // 3 stays. Quality was read as 4 and is now 7 in the window, so 7 replaces the file's 2.
  WriteText(ProfilePath(),
            "[Folder]\nInput=/card\nOutput=/out\nPrefix=###\n"
            "[Options]\nMaxPixel=24000000\nQuality=2\nGamma_R=3\n"
            "[Recent File List]\nFile1=/home/me/a.jpg\n");
  window_.SelectListEntry(ControlId::QualityList, 7);  // changed here, and also there
  window_.texts.outputFolder = "/elsewhere";           // changed here only
  store_.SaveSettings(settings_, window_);
  store_.SaveFramePlacement({1, 2, 300, 400});

  const std::string saved = ReadText(ProfilePath());
  SCOPED_TRACE(saved);
  EXPECT_NE(saved.find("[Recent File List]\nFile1=/home/me/a.jpg\n"), std::string::npos)
      << "a section added meanwhile";
  EXPECT_NE(saved.find("\nMaxPixel=24000000\n"), std::string::npos)
      << "a key edited by hand that the window did not change";
  EXPECT_NE(saved.find("\nGamma_R=3\n"), std::string::npos);
  EXPECT_NE(saved.find("\nQuality=7\n"), std::string::npos) << "the window's own change";
  EXPECT_NE(saved.find("\nOutput=/elsewhere\n"), std::string::npos);
  EXPECT_NE(saved.find("\nMainFrame=1 2 300 400\n"), std::string::npos);

  // The next save, of the same settings, still leaves the others' values alone; a value the
  // window sets back is its change again.
  store_.SaveSettings(settings_, window_);
  EXPECT_EQ(ReadText(ProfilePath()), saved);
  // Quality was 4 when it was first read, but the last save wrote 7. The change is measured
  // against what was last saved, so going back to 4 counts as a change and is written.
  window_.SelectListEntry(ControlId::QualityList, 4);
  store_.SaveSettings(settings_, window_);
  EXPECT_NE(ReadText(ProfilePath()).find("\nQuality=4\n"), std::string::npos);
  EXPECT_NE(ReadText(ProfilePath()).find("\nMaxPixel=24000000\n"), std::string::npos);
}

// Two programs saving at once, each its own key, many times: the lock keeps each save's read and
// write together, so neither ever loses the other's key.
TEST_F(SettingsTest, TwoProgramsSavingAtOnceKeepEachOthersKeys) {
  WriteText(ProfilePath(), "[Folder]\nInput=/card\n");
  constexpr int kSaves = 200;
  // Each round builds a new store and loads the file again, as a program started anew would. The
  // keys Child and Parent are separate, so a counter can fall behind only if one process writes
  // back a copy it read before the other's save.
  const auto saveMany = [this](const char* key) {
    for (int i = 1; i <= kSaves; ++i) {
      ProfileStore profile(ProfilePath());
      profile.Load();
      profile.WriteProfileInt("Counts", key, i);
      if (!profile.Save()) _exit(3);
    }
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child has to end here with _exit. If it returned from the test instead, it would run the
  // remaining tests as a second copy of the program, on the same temporary folder.
  if (child == 0) {
    saveMany("Child");
    _exit(0);
  }
  saveMany("Parent");
  int status = 0;
  // The wait comes before the file is read, because the child may still be saving when the
  // parent's loop is done. The exit status is checked as well: a child whose save failed leaves
  // with 3, and its counter would then mean nothing.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ProfileStore profile(ProfilePath());
  profile.Load();
  EXPECT_EQ(profile.GetProfileInt("Counts", "Parent", 0), kSaves);
  EXPECT_EQ(profile.GetProfileInt("Counts", "Child", 0), kSaves);
  EXPECT_EQ(profile.GetProfileString("Folder", "Input", ""), "/card");
}

// Two profiles joined with cat carry a byte-order mark before the second one's [Options]: its
// MaxPixel is the user's, and a save neither moves it under [Folder] nor adds a second one.
TEST_F(SettingsTest, MaxPixelAfterAStraySignatureIsReadAndStaysWhereItIs) {
  // The mark sits in the middle of the file, directly before the bracket of [Options]. A reader
  // that took it for ordinary text would not see a section header there and would count MaxPixel
  // among the keys of [Folder].
  const std::string file =
      "[Folder]\nInput=/media/me/CARD\nOutput=/home/me\nPrefix=###\n"
      "\xEF\xBB\xBF[Options]\nMaxPixel=24000000\n";
  WriteText(ProfilePath(), file);
  Load();
  EXPECT_EQ(settings_.maxPixel, 24000000);
  store_.SaveSettings(settings_, window_);
  const std::string saved = ReadText(ProfilePath());
  // Finding the old text at position 0 means the saved file begins with it unchanged, so whatever
  // keys the save adds come after it.
  EXPECT_EQ(saved.rfind(file, 0), 0u) << saved;
  // The first and the last place where the key is found are the same, so it occurs exactly once.
  EXPECT_EQ(saved.find("MaxPixel="), saved.rfind("MaxPixel=")) << saved;
  EXPECT_EQ(Reload().maxPixel, 24000000);
}

TEST_F(SettingsTest, AKeyWrittenTwiceIsReadFromItsFirstEntryAndKeptTwice) {
  WriteText(ProfilePath(),
             "[Folder]\nInput=/first\nMine=one\nInput=/second\nMine=two\nOutput=/out\n");
  Load();
  EXPECT_EQ(settings_.inputFolder, "/first");
  EXPECT_EQ(profile_.GetProfileString("Folder", "Mine", ""), "one");

  // Reading takes the first entry, so the save must replace that same one. Had it changed
  // "/second" instead, the next start would still read "/first" and the user's new folder would be
  // lost.
  window_.texts.inputFolder = "/new";
  store_.SaveSettings(settings_, window_);
  const std::string saved = ReadText(ProfilePath());
  // The later entries are kept where they are: they were never read and stay as written.
  EXPECT_EQ(saved.rfind("[Folder]\nInput=/new\nMine=one\nInput=/second\nMine=two\nOutput=/out\n",
                        0),
            0u)
      << saved;
  EXPECT_EQ(Reload().inputFolder, "/new");
}

TEST_F(SettingsTest, KeepsCommentsTheParserAloneWouldDrop) {
  struct Case {
    const char* file;
    const char* mustStay;
  };
  // The cases put comments where they belong to no key: after the last key of a section, in a file
  // with nothing but comments, and around a line that has no equals sign. The two-comment file
  // appears twice because each case checks one piece of text.
  const Case cases[] = {
      {"[A]\nx=1\n; after the last key\n", "; after the last key\n"},
      {"; one\n\n; two\n", "; one\n"},
      {"; one\n\n; two\n", "; two\n"},
      {"[A]\nx=1\n\n# first\nnot a key\n; second\n", "# first\nnot a key\n; second\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempFolder folder;
    const std::string path = folder / "kob.ini";
    WriteText(path, c.file);
    ProfileStore profile(path);
    // No Load comes before this write, yet the old content of the file still has to be in the
    // saved text. The key goes into a section that none of the case files has, so the save must
    // add to the file and not just copy it.
    profile.WriteProfileInt("Options", "DoGamma", 1);
    ASSERT_TRUE(profile.Save());
    const std::string saved = ReadText(path);
    EXPECT_NE(saved.find(c.mustStay), std::string::npos) << saved;
    // Saving again changes nothing: the kept comments are not added twice.
    ProfileStore again(path);
    // The second store has no change of its own. Save still reports success and must leave the
    // text exactly as the first save made it.
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(ReadText(path), saved);
  }
}

TEST_F(SettingsTest, KeepsTheSignatureAndWindowsLineEnds) {
  WriteText(ProfilePath(), "\xEF\xBB\xBF[Folder]\r\nInput=C:\\DCIM\r\n");
  Load();
  EXPECT_EQ(settings_.inputFolder, "C:\\DCIM");
  store_.SaveSettings(settings_, window_);
  const std::string saved = ReadText(ProfilePath());
  // The check covers the signature, the line ends and the backslash at once, and "Output=" at its
  // end shows that the first added key follows directly in the same section.
  EXPECT_EQ(saved.rfind("\xEF\xBB\xBF[Folder]\r\nInput=C:\\DCIM\r\nOutput=", 0), 0u) << saved;
  // The lines added end as the file's own do.
  for (std::size_t i = saved.find('\n'); i != std::string::npos; i = saved.find('\n', i + 1)) {
    // The character before each line feed must be a carriage return. The signature and the section
    // header come before the first line feed, so i - 1 is a valid position.
    EXPECT_EQ(saved[i - 1], '\r') << saved.substr(0, i);
  }
  EXPECT_EQ(Reload().inputFolder, "C:\\DCIM");
}

TEST_F(SettingsTest, TextsKeepBackslashesAndCommentSigns) {
  // The semicolon stands in the middle of one value and the hash sign at the start of the other.
  // Neither may begin a comment, or Input would end after "me" and Output would be empty.
  WriteText(ProfilePath(), "[Folder]\nInput=C:\\Users\\me ; not a comment\nOutput=#out\n");
  Load();
  EXPECT_EQ(settings_.inputFolder, "C:\\Users\\me ; not a comment");
  EXPECT_EQ(settings_.outputFolder, "#out");

  struct Case {
    const char* text;
    const char* written;  // what follows "Output="
  };
  // Blanks at an end and quotes around a text would be lost at reading: such a text is written in
  // double quotes, which the reading removes.
  const Case cases[] = {
      {"D:\\", "D:\\"},
      {"\\\\server\\share\\a;b#c", "\\\\server\\share\\a;b#c"},
      {"/home/me/写真;#", "/home/me/写真;#"},
      {"<<<END", "<<<END"},
      {"\"q\"", "\"\"q\"\""},
      {"'q'", "\"'q'\""},
      {"\"q", "\"q"},
      {"\"", "\""},
      {" /lead", "\" /lead\""},
      {"/trail\t", "\"/trail\t\""},
      {"/in between", "/in between"},
  };
  // Reading removes one outer pair of quotes. The text "q" with its quotes is therefore written
  // with a second pair around it, and the inner pair survives. A text with a quote at its start
  // alone has no pair to lose and is written bare, as is a single quote sign.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    window_.texts.outputFolder = c.text;
    store_.SaveSettings(settings_, window_);
    EXPECT_NE(ReadText(ProfilePath()).find(std::string("\nOutput=") + c.written + "\n"),
              std::string::npos);
    EXPECT_EQ(Reload().outputFolder, c.text);
  }
}

TEST_F(SettingsTest, TextWithALineBreakIsNotStored) {
  WriteText(ProfilePath(), "[Folder]\nInput=/old\n");
  Load();
  // A folder name may hold a line break on Linux; written as it is, it would add keys.
  window_.texts.inputFolder = "/a\n[Options]\nMaxPixel=1";
  // The text is refused as a whole and not cut at the line break, so the file keeps the folder it
  // had before.
  store_.SaveSettings(settings_, window_);
  const ConversionSettings reloaded = Reload();
  EXPECT_EQ(reloaded.inputFolder, "/old");
  EXPECT_EQ(reloaded.maxPixel, kDefaultMaxPixel);
  // The line break belongs to the search: it makes the match end right after the 1, so a stored
  // default that merely begins with that digit would not count.
  EXPECT_EQ(ReadText(ProfilePath()).find("MaxPixel=1\n"), std::string::npos);
}

// ---- files that cannot be read or written ----

TEST_F(SettingsTest, UnreadableProfileIsUsedAsDefaultsAndNeverWritten) {
  struct Case {
    const char* name;
    std::string bytes;  // the file's bytes; empty: a folder, "|": a named pipe at the path
    bool needsNonRoot;  // permissions stop only other users
    int cause;          // the errno Load leaves, by which kob-batch says why
  };
  // In the first case the length 18 is given because a plain literal would end before the NUL: 9
  // bytes for the header line, 6 for "Input=", 2 for the path and the NUL itself. The UTF-8 cases
  // are a slash spelled in two bytes, a three-byte character without its last byte, and a
  // surrogate code point.
  const Case cases[] = {
      {"binary with a NUL byte", std::string("[Folder]\nInput=/a\0\x01\x02", 18), false, EILSEQ},
      {"Shift_JIS text", "[Folder]\nInput=C:\\\x83\x4A\x83\x81\x83\x89\n", false, EILSEQ},
      {"random bytes", "\x89PNG\r\n\x1A\n\xFF\xD8\xFF\xE0", false, EILSEQ},
      {"overlong UTF-8", "[Folder]\nInput=\xC0\xAF\n", false, EILSEQ},
      {"UTF-8 cut short", "[Folder]\nInput=/\xE5\x86\n", false, EILSEQ},
      {"a surrogate in UTF-8", "[Folder]\nInput=/\xED\xA0\x80\n", false, EILSEQ},
      {"64 MB of text", "[Folder]\nInput=/a\n" + std::string(64 << 20, ';'), false, EFBIG},
      {"a folder", "", false, EISDIR},
      {"a named pipe", "|", false, EINVAL},
      {"no read permission", "[Folder]\nInput=/a\n", true, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root can read a file whatever its mode, so this case would load normally there and is left
    // out.
    if (c.needsNonRoot && geteuid() == 0) continue;
    TempFolder folder;
    const std::string path = folder / "kob.ini";
    // The kinds that are not regular files are kept apart, since their content cannot be read back
    // at the end to compare it.
    const bool special = c.bytes.empty() || c.bytes == "|";
    if (c.bytes.empty()) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    } else if (special) {
      // Opening a pipe for reading normally waits for a writer, and none ever comes here. The case
      // therefore also needs Load to come back with an error and not hang at the start of the
      // program.
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else {
      WriteText(path, c.bytes);
      if (c.needsNonRoot) {
        ASSERT_EQ(chmod(path.c_str(), 0), 0);
      }
    }
    ProfileStore profile(path);
    SettingsStore store(profile);
    RecordingWindowSystem window;
    ConversionSettings settings;

    const ProfileLoadResult loaded = profile.Load();
    // errno is copied before anything else runs, because later library calls, the test's own
    // checks included, may overwrite it even when they succeed.
    const int cause = errno;
    EXPECT_EQ(loaded, ProfileLoadResult::Unreadable);
    EXPECT_EQ(cause, c.cause) << std::strerror(cause);
    EXPECT_FALSE(profile.writable());
    store.LoadSettings(settings, window);
    EXPECT_EQ(window.messages, std::vector<std::string>{UnreadableMessage(path)});
    EXPECT_EQ(settings.prefix, "YY-MM-DD-###");
    EXPECT_EQ(settings.gammaR, 16);

    // The texts now differ from what was loaded, so the two saves that follow do have something to
    // write and hold back solely because the profile could not be read.
    window.texts = {"/in", "/out", "###"};
    store.SaveSettings(settings, window);
    store.SaveFramePlacement({1, 2, 3, 4});
    EXPECT_EQ(window.messages.size(), 1u) << "told once, at the start";
    if (!special) {
      // The case without read permission left the file at mode 0, so the mode is opened up before
      // the test reads the content back.
      chmod(path.c_str(), 0600);
      // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print both texts on a
      // failure, and one of them is over 64 MB long.
      EXPECT_TRUE(ReadText(path) == c.bytes) << "the file is as it was";
    }
    // The folder or pipe still stands under its own name and nothing was put beside it: no backup
    // copy and no temporary file.
    EXPECT_EQ(NamesIn(folder.str()), std::vector<std::string>{"kob.ini"});
  }
}

TEST_F(SettingsTest, ReadOnlyProfileIsKeptAndTheUserToldOnce) {
  WriteText(ProfilePath(), "[Folder]\nInput=/card\n");
  Load();
  const std::string before = ReadText(ProfilePath());
  window_.texts.inputFolder = "/elsewhere";
  // Made unchangeable (chattr +i as root), or only without its write bits, which root, whom
  // permissions do not stop, respects as the user's wish too.
  for (const bool byMode : {false, true}) {
    SCOPED_TRACE(byMode ? "mode 0444" : "unchangeable");
    // The lock is needed in the first pass alone and is declared inside the loop, so it does not
    // last into the pass that works by file mode.
    std::optional<UnwritablePath> locked;
    if (byMode) {
      ASSERT_EQ(chmod(ProfilePath().c_str(), 0444), 0);
    } else {
      locked.emplace(ProfilePath());
      if (!locked->active()) GTEST_SKIP() << "this file system cannot protect a file";
    }
    store_.SaveSettings(settings_, window_);
    store_.SaveSettings(settings_, window_);
    store_.SaveFramePlacement({1, 2, 3, 4});
    // One message is expected in the second pass as well. No save has worked in between, so the
    // failures of both passes count as one run and the user is not told again.
    EXPECT_EQ(window_.messages, std::vector<std::string>{NotSavedMessage(ProfilePath())});
    EXPECT_EQ(ReadText(ProfilePath()), before);
    EXPECT_EQ(NamesIn(folder_.str()), std::vector<std::string>{"kob.ini"});
    if (byMode) {
      ASSERT_EQ(chmod(ProfilePath().c_str(), 0644), 0);
    }
  }
  // The failed saves must not have taken "/elsewhere" as stored. If they had, the store would see
  // no change here and the file would keep "/card" although it can be written again.
  store_.SaveSettings(settings_, window_);
  EXPECT_EQ(Reload().inputFolder, "/elsewhere");
  EXPECT_EQ(window_.messages.size(), 1u);

  // A new failure after a save that worked is told again.
  UnwritablePath locked(folder_.str());
  // The folder is locked this time and not the file. Since a save puts a new file in place of the
  // old one, it fails when the folder takes no new entries.
  store_.SaveSettings(settings_, window_);
  EXPECT_EQ(window_.messages.size(), 2u);
}

TEST_F(SettingsTest, UnwritableFolderCreatesNothing) {
  UnwritablePath locked(folder_.str());
  if (!locked.active()) GTEST_SKIP() << "this file system cannot protect a folder";
  Load();
  store_.SaveSettings(settings_, window_);
  // The profile is missing, so loading gives the defaults without a message. The first one comes
  // from the save that cannot create the file.
  EXPECT_EQ(window_.messages, std::vector<std::string>{NotSavedMessage(ProfilePath())});
  locked.Release();
  EXPECT_TRUE(NamesIn(folder_.str()).empty());
}

TEST_F(SettingsTest, FullDiskLeavesTheOldProfile) {
  WriteText(ProfilePath(), kHandWrittenProfile);
  Load();
  // The long text makes the new profile far larger than the limit of 1000 bytes set below, so the
  // write is bound to fail before it is complete.
  window_.texts.inputFolder = std::string(4000, 'x');
  // A file size limit fails the write part way, as a full disk does.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Just the soft limit is lowered; the hard one stays, so the process may raise it again
  // afterwards. Going over the limit normally ends the process with SIGXFSZ, and with that signal
  // ignored the write returns an error that the store can handle.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  store_.SaveSettings(settings_, window_);
  // The limit holds for the whole process, so it is lifted right after the save and before the
  // checks, which may have output of their own to write.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);

  // The old text is whole because the new one is written to a file of its own first and takes the
  // profile's name only once complete. The next check shows that the unfinished file is removed
  // again.
  EXPECT_EQ(ReadText(ProfilePath()), kHandWrittenProfile);
  EXPECT_EQ(NamesIn(folder_.str()), std::vector<std::string>{"kob.ini"});
  EXPECT_EQ(window_.messages, std::vector<std::string>{NotSavedMessage(ProfilePath())});
}

// ---- how a save replaces the file ----

TEST_F(SettingsTest, SaveReplacesTheFileWholeAndKeepsItsMode) {
  WriteText(ProfilePath(), "[Folder]\nInput=/card\n");
  // Mode 0640 differs from the 0644 that a new file commonly gets, so finding it again means the
  // mode was carried over from the old file.
  ASSERT_EQ(chmod(ProfilePath().c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(stat(ProfilePath().c_str(), &before), 0);
  Load();
  store_.SaveSettings(settings_, window_);

  struct stat after {};
  ASSERT_EQ(stat(ProfilePath().c_str(), &after), 0);
  // The old file still exists while the new one is written, so the two cannot share an inode
  // number. The same number would mean the profile was overwritten in place, where a failure part
  // way leaves it damaged.
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file, renamed over the old one";
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(NamesIn(folder_.str()), std::vector<std::string>{"kob.ini"}) << "no temporary left";
}

TEST_F(SettingsTest, SaveMakesTheMissingConfigFolders) {
  // Neither config nor deep exists yet, so the save has two levels to create before it can write
  // the file.
  const std::string path = folder_ / "config/deep/kob.ini";
  ProfileStore profile(path);
  SettingsStore store(profile);
  store.LoadSettings(settings_, window_);
  window_.texts = {"/in", "/out", "###"};
  store.SaveSettings(settings_, window_);
  EXPECT_TRUE(window_.messages.empty());
  EXPECT_NE(ReadText(path).find("Input=/in\n"), std::string::npos);
  struct stat status {};
  ASSERT_EQ(stat((folder_ / "config").c_str(), &status), 0);
  // The upper of the two new folders is checked: it is open to its owner alone, whereas folders
  // made by plain tools are commonly readable by others.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// A profile kept elsewhere and linked into place (a dotfiles folder) stays a link, whether its
// target exists yet or not: the save goes to the target.
TEST_F(SettingsTest, LinkedProfileStaysALink) {
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "target exists" : "target not yet made");
    // Both folders are removed first, so that the second pass does not find the link or the target
    // of the first.
    std::filesystem::remove_all(folder_ / "dotfiles");
    std::filesystem::remove_all(folder_ / "config");
    ASSERT_EQ(mkdir((folder_ / "dotfiles").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder_ / "config").c_str(), 0755), 0);
    if (targetExists) WriteText(folder_ / "dotfiles/kob.ini", "[Folder]\nInput=/card\n");
    const std::string link = folder_ / "config/kob.ini";
    // A relative link target is resolved from the folder that holds the link, here config, which
    // is why it starts with "../". In the second pass the link points to nothing yet, and creating
    // it works all the same.
    ASSERT_EQ(symlink("../dotfiles/kob.ini", link.c_str()), 0);

    RecordingWindowSystem window;
    ConversionSettings settings;
    ProfileStore profile(link);
    SettingsStore store(profile);
    store.LoadSettings(settings, window);
    EXPECT_EQ(settings.inputFolder, targetExists ? "/card" : DefaultInputFolder());
    window.texts = {"/new", "/out", "###"};
    store.SaveSettings(settings, window);
    EXPECT_TRUE(window.messages.empty());
    // Renaming the new file over the link itself would put a regular file in its place, and the
    // copy in dotfiles would no longer be the one in use. The save has to follow the link first
    // and replace what it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(ReadText(folder_ / "dotfiles/kob.ini").find("Input=/new\n"), std::string::npos);
  }
}

TEST_F(SettingsTest, SaveBeforeLoadWritesNothing) {
  WriteText(ProfilePath(), "[Folder]\nInput=/card\n");
  // Before loading, the record and the window hold nothing that came from the file, so a save
  // would put values the user never chose over the stored ones. The store therefore does nothing
  // until LoadSettings has run.
  store_.SaveSettings(settings_, window_);
  store_.SaveFramePlacement({1, 2, 3, 4});
  EXPECT_EQ(ReadText(ProfilePath()), "[Folder]\nInput=/card\n");
  // The save gives up before it asks the window for its texts, so the record is not changed
  // either.
  EXPECT_EQ(window_.pullCount, 0);

  // The same holds where no profile exists: the early saves do not create one.
  TempFolder empty;
  ProfileStore profile(empty / "kob.ini");
  SettingsStore store(profile);
  store.SaveSettings(settings_, window_);
  store.SaveFramePlacement({1, 2, 3, 4});
  EXPECT_TRUE(NamesIn(empty.str()).empty());
}

// ---- values as stored ----

TEST_F(SettingsTest, FlagsStayAsStored) {
  // Any number but 0 counts as on. The numbers 5 and -2 are kept as they are and not turned into
  // 1, so the save finds no change and leaves the lines alone.
  WriteText(ProfilePath(), "[Options]\nDoGamma=5\nDoSaido=-2\nDoResize=1\nDoQuality=0\n");
  Load();
  EXPECT_TRUE(settings_.doGamma);
  EXPECT_TRUE(settings_.doSaido);
  store_.SaveSettings(settings_, window_);
  const std::string saved = ReadText(ProfilePath());
  EXPECT_NE(saved.find("DoGamma=5\nDoSaido=-2\nDoResize=1\nDoQuality=0\n"), std::string::npos)
      << saved;
}

TEST_F(SettingsTest, IntegersReadAsThePlatformReadsThem) {
  struct Case {
    const char* key;
    const char* stored;
    int value;
  };
  // Leading blanks are skipped, one sign is taken, then digits up to the first other character:
  // "12abc" gives 12 and "0x10" gives 0. A blank after the sign ends the number before it began,
  // so "- 4" is 0. Numbers too large for an int stop at its limits instead of wrapping round.
  const Case cases[] = {
      {"A", "12abc", 12},       {"B", "+7", 7},         {"C", "-3", -3},
      {"D", "abc", 0},          {"E", "", 0},           {"F", "   5", 5},
      {"G", "0x10", 0},         {"H", "007", 7},        {"I", "2147483648", INT_MAX},
      {"J", "-2147483649", INT_MIN}, {"K", "- 4", 0},   {"L", "99999999999999999999", INT_MAX},
  };
  std::string file = "[Options]\n";
  for (const Case& c : cases) {
    file.append(c.key).append("=").append(c.stored).append("\n");
  }
  WriteText(ProfilePath(), file);
  for (const Case& c : cases) {
    // The default 42 appears for none of the stored values. Text that is no number reads as 0, and
    // the default is kept for keys that are not there.
    EXPECT_EQ(profile_.GetProfileInt("Options", c.key, 42), c.value) << '"' << c.stored << '"';
  }
  EXPECT_EQ(profile_.GetProfileInt("Options", "Missing", 42), 42);
  EXPECT_EQ(profile_.GetProfileInt("Missing", "A", -42), -42);
}

TEST_F(SettingsTest, ListIndexOutsideItsListSelectsTheDefault) {
  struct Case {
    const char* stored[6];  // Gamma_R, Gamma_G, Gamma_B, Saido, Resize, Quality
    int index[6];
  };
  // The gamma and saturation lists accept 0 to 22, Resize 0 to 11 and Quality 0 to 9. In the first
  // row 23, -1, 12 and 10 fall just outside, and 22 just inside. "abc" reads as 0, which is a
  // valid index, so it selects the first entry and not the default.
  const Case cases[] = {
      {{"23", "-1", "22", "23", "12", "10"}, {16, 16, 22, 14, 1, 4}},
      {{"0", "abc", "5x", "0", "6", "9"}, {0, 0, 5, 0, 6, 9}},
      {{"", "99999999999", "-99999999999", "+3", "1", "-0"}, {0, 16, 16, 3, 1, 0}},
  };
  const char* keys[] = {"Gamma_R", "Gamma_G", "Gamma_B", "Saido", "Resize", "Quality"};
  const ControlId lists[] = {ControlId::GammaRedList,   ControlId::GammaGreenList,
                             ControlId::GammaBlueList,  ControlId::SaturationList,
                             ControlId::SizeList,       ControlId::QualityList};
  for (const Case& c : cases) {
    TempFolder folder;
    std::string file = "[Options]\n";
    for (int i = 0; i < 6; ++i) file += std::string(keys[i]) + "=" + c.stored[i] + "\n";
    WriteText(folder / "kob.ini", file);
    ProfileStore profile(folder / "kob.ini");
    SettingsStore store(profile);
    RecordingWindowSystem window;
    ConversionSettings settings;
    store.LoadSettings(settings, window);
    const int fields[] = {settings.gammaR, settings.gammaG, settings.gammaB,
                          settings.saido,  settings.resize, settings.quality};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(fields[i], c.index[i]) << keys[i] << "=" << c.stored[i];
      // The size list shows its lines largest first; the stored value names the size.
      const int line = lists[i] == ControlId::SizeList ? SizeLineOfResize(c.index[i]) : c.index[i];
      EXPECT_EQ(window.ListSelection(lists[i]), line) << keys[i] << "=" << c.stored[i];
    }
  }
}

TEST_F(SettingsTest, MaxPixelThatIsNotPositiveIsTheDefault) {
  struct Case {
    const char* stored;
    std::int32_t maxPixel;
  };
  const Case cases[] = {{"0", kDefaultMaxPixel},   {"-1", kDefaultMaxPixel},
                        {"abc", kDefaultMaxPixel}, {"1000", 1000},
                        {"12000000", 12000000},    {"-2147483648", kDefaultMaxPixel}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteText(ProfilePath(), std::string("[Options]\nMaxPixel=") + c.stored + "\n");
    ProfileStore profile(ProfilePath());
    SettingsStore store(profile);
    RecordingWindowSystem window;
    ConversionSettings settings;
    store.LoadSettings(settings, window);
    EXPECT_EQ(settings.maxPixel, c.maxPixel);
    store.SaveSettings(settings, window);
    // The replaced value is also written: after "0" was read as the default, the save puts the
    // default's number in the file. This differs from a value above the cap, whose text is kept.
    EXPECT_NE(ReadText(ProfilePath()).find("MaxPixel=" + std::to_string(c.maxPixel) + "\n"),
              std::string::npos);
  }
}

// A MaxPixel above what a machine can hold is read as the cap; the user's text stays in the file
// while the setting is what that text gave, and a changed setting is written as it is.
TEST_F(SettingsTest, MaxPixelAboveTheCapIsReadAsTheCapAndItsTextKept) {
  // The table below spells out the cap and its neighbours as numbers, so it holds for this value
  // alone. A changed cap stops the test here instead of failing case by case.
  ASSERT_EQ(kMaxPixelCap, 500000000);
  struct Case {
    const char* stored;
    std::int32_t maxPixel;
    std::optional<std::int32_t> changedTo;  // the setting changed before the save
    const char* written;
  };
  // 500000001 is one above the cap: the setting becomes 500000000 while the file keeps the user's
  // number. With 600000000 and the setting changed to 499999999, the change wins and replaces the
  // text.
  const Case cases[] = {
      {"24000000", 24000000, std::nullopt, "24000000"},
      {"500000000", 500000000, std::nullopt, "500000000"},
      {"500000001", 500000000, std::nullopt, "500000001"},
      {"2147483647", 500000000, std::nullopt, "2147483647"},
      {"99999999999999999999", 500000000, std::nullopt, "99999999999999999999"},
      {"99999999999999999999", 500000000, 1000000, "1000000"},
      {"600000000", 500000000, 499999999, "499999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteText(ProfilePath(), std::string("[Options]\nMaxPixel=") + c.stored + "\n");
    ProfileStore profile(ProfilePath());
    SettingsStore store(profile);
    RecordingWindowSystem window;
    ConversionSettings settings;
    store.LoadSettings(settings, window);
    EXPECT_EQ(settings.maxPixel, c.maxPixel);
    if (c.changedTo) settings.maxPixel = *c.changedTo;
    store.SaveSettings(settings, window);
    // The second save must come to the same result as the first. If the first one took the capped
    // number as the file's content, this one could write 500000000 over the user's text.
    store.SaveSettings(settings, window);
    EXPECT_NE(ReadText(ProfilePath()).find(std::string("\nMaxPixel=") + c.written + "\n"),
              std::string::npos)
        << ReadText(ProfilePath());
    EXPECT_EQ(Reload().maxPixel, c.changedTo.value_or(c.maxPixel));
  }
}

TEST_F(SettingsTest, MainFrameReadsUpToFourNumbers) {
  struct Case {
    std::optional<const char*> stored;  // nullopt: no MainFrame key
    FramePlacement placement;
  };
  const FramePlacement platform{30, 40, 800, 600};
  // The numbers are taken from left to right and replace x, y, width and height of the passed
  // rectangle, until something is no number or four are read. "1,2,3,4" stops at the first comma,
  // so only x becomes 1, and in "1 2 x 4" the 4 is not reached. An empty value keeps the whole
  // rectangle, a missing key does not.
  const Case cases[] = {
      {std::nullopt, {10, 10, 567, 440}},
      {"100 50 600 450", {100, 50, 600, 450}},
      {"200 300", {200, 300, 800, 600}},
      {"", {30, 40, 800, 600}},
      {"1 2 x 4", {1, 2, 800, 600}},
      {"-5 +7\t9  11 13", {-5, 7, 9, 11}},
      {"1,2,3,4", {1, 40, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(missing)"));
    WriteText(ProfilePath(), c.stored ? std::string("[Position]\nMainFrame=") + *c.stored + "\n"
                                       : std::string("[Position]\n"));
    ProfileStore profile(ProfilePath());
    // The placement is read without LoadSettings having run on this store, so reading it does not
    // depend on that call. Saving it does.
    const FramePlacement placement = SettingsStore(profile).LoadFramePlacement(platform);
    EXPECT_EQ(placement.x, c.placement.x);
    EXPECT_EQ(placement.y, c.placement.y);
    EXPECT_EQ(placement.width, c.placement.width);
    EXPECT_EQ(placement.height, c.placement.height);
  }
}

TEST_F(SettingsTest, FramePlacementIsStoredAndReopensThere) {
  Load();
  store_.SaveFramePlacement({-8, 50, 600, 450});
  EXPECT_NE(ReadText(ProfilePath()).find("\nMainFrame=-8 50 600 450\n"), std::string::npos);
  ProfileStore profile(ProfilePath());
  // The rectangle passed in shares no number with the stored one, so each value checked must have
  // come from the file. The negative x has to survive as well, for a window partly off the left
  // edge.
  const FramePlacement placement = SettingsStore(profile).LoadFramePlacement({0, 0, 1, 1});
  EXPECT_EQ(placement.x, -8);
  EXPECT_EQ(placement.y, 50);
  EXPECT_EQ(placement.width, 600);
  EXPECT_EQ(placement.height, 450);
}

TEST_F(SettingsTest, PicturePositionReadsUpToTwoNumbers) {
  struct Case {
    std::optional<const char*> stored;
    std::array<int, 2> position;
    const char* written;
  };
  // Here the fallback for a number that is not there is 0. "x 4" stops at once and gives 0 for
  // both, and the third number of "-1 +2 9" is ignored. The save then writes the two numbers in
  // plain form, so "7" becomes "7 0".
  const Case cases[] = {
      {std::nullopt, {0, 0}, "0 0"}, {"3 4", {3, 4}, "3 4"},    {"7", {7, 0}, "7 0"},
      {"x 4", {0, 0}, "0 0"},        {"-1 +2 9", {-1, 2}, "-1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(missing)"));
    TempFolder folder;
    const std::string path = folder / "kob.ini";
    WriteText(path, c.stored ? std::string("[Position]\nPicture=") + *c.stored + "\n" : "");
    ProfileStore profile(path);
    SettingsStore store(profile);
    RecordingWindowSystem window;
    ConversionSettings settings;
    store.LoadSettings(settings, window);
    EXPECT_EQ(settings.picturePos, c.position);
    store.SaveSettings(settings, window);
    EXPECT_NE(ReadText(path).find(std::string("\nPicture=") + c.written + "\n"),
              std::string::npos);
  }
}

TEST_F(SettingsTest, EveryFieldSurvivesARestart) {
  Load();
  // Texts and list entries are changed on the window, and the flags and MaxPixel directly in the
  // record. The save has to bring both sources together, and the values differ from the defaults
  // so that a lost one shows.
  window_.texts = {"/media/me/CARD", "/home/me/出力", "YYMMDD-HHMM"};
  window_.SelectListEntry(ControlId::GammaRedList, 0);
  window_.SelectListEntry(ControlId::GammaGreenList, 22);
  window_.SelectListEntry(ControlId::GammaBlueList, 3);
  window_.SelectListEntry(ControlId::SaturationList, 21);
  window_.SelectListEntry(ControlId::SizeList, 1);  // "1920x1440"
  window_.SelectListEntry(ControlId::QualityList, 9);
  settings_.doGamma = 1;
  settings_.doQuality = 1;
  settings_.maxPixel = 12000000;
  store_.SaveSettings(settings_, window_);
  EXPECT_EQ(window_.pullCount, 1);
  EXPECT_EQ(settings_.gammaG, 22) << "the selections are read into the record";
  EXPECT_EQ(settings_.inputFolder, "/media/me/CARD") << "the texts are pulled into the record";

  const ConversionSettings reloaded = Reload();
  EXPECT_EQ(reloaded.inputFolder, "/media/me/CARD");
  EXPECT_EQ(reloaded.outputFolder, "/home/me/出力");
  EXPECT_EQ(reloaded.prefix, "YYMMDD-HHMM");
  EXPECT_EQ(reloaded.doGamma, 1);
  EXPECT_EQ(reloaded.doSaido, 0);
  EXPECT_EQ(reloaded.doResize, 0);
  EXPECT_EQ(reloaded.doQuality, 1);
  EXPECT_EQ(reloaded.maxPixel, 12000000);
  EXPECT_EQ(reloaded.gammaR, 0);
  EXPECT_EQ(reloaded.gammaG, 22);
  EXPECT_EQ(reloaded.gammaB, 3);
  EXPECT_EQ(reloaded.saido, 21);
  EXPECT_EQ(reloaded.resize, 10);  // the stored value of "1920x1440"
  EXPECT_NE(ReadText(ProfilePath()).find("\nResize=10\n"), std::string::npos);
  EXPECT_EQ(reloaded.quality, 9);
}

// The keys of the "More settings" dialog: written where the window changed them, so that a
// profile without them keeps the defaults and one with them keeps its own text.
TEST_F(SettingsTest, TheMoreSettingsKeysAreWrittenOnlyWhereTheyChanged) {
  // KeepExif is spelled "01" to tell two things apart: a save that leaves the line alone keeps the
  // zero, while one that writes the number anew would turn it into "1".
  WriteText(ProfilePath(), "[Options]\nKeepExif=01\nDateSource=1\n");
  ASSERT_EQ(profile_.Load(), ProfileLoadResult::Loaded);
  Load();
  EXPECT_EQ(settings_.keepExif, 1);
  store_.SaveSettings(settings_, window_);
  const std::string unchanged = ReadText(ProfilePath());
  EXPECT_NE(unchanged.find("KeepExif=01\n"), std::string::npos) << unchanged;
  // Neither key was in the file and both settings still have their defaults, so the save does not
  // add them. Other keys, such as Output, are added even at their defaults.
  for (const char* key : {"AutoRotate", "KeepLocation"}) {
    EXPECT_EQ(unchanged.find(key), std::string::npos) << unchanged;
  }

  // The three settings are turned away from their defaults. Two of the keys have to be added now,
  // and DateSource, which the file already has, changes from 1 to 0.
  settings_.autoRotate = 0;
  settings_.keepLocation = 1;
  settings_.dateSource = 0;
  store_.SaveSettings(settings_, window_);
  const ConversionSettings reloaded = Reload();
  EXPECT_EQ(reloaded.autoRotate, 0);
  EXPECT_EQ(reloaded.keepExif, 1);
  EXPECT_EQ(reloaded.keepLocation, 1);
  EXPECT_EQ(reloaded.dateSource, 0);
  EXPECT_NE(ReadText(ProfilePath()).find("KeepExif=01\n"), std::string::npos);
}

TEST_F(SettingsTest, ListWithoutSelectionIsWrittenAsMinusOne) {
  Load();
  // Line -1 means that nothing is selected, and its stored value is -1 too. When read again that
  // is outside 0 to 11, so the default 1, "640x480", is selected.
  window_.SelectListEntry(ControlId::SizeList, -1);
  store_.SaveSettings(settings_, window_);
  EXPECT_EQ(settings_.resize, -1);
  EXPECT_NE(ReadText(ProfilePath()).find("\nResize=-1\n"), std::string::npos);
  EXPECT_EQ(Reload().resize, 1) << "and reads back as the default entry";
}

// ---- the fixed lists ----

// The stored indices mean these texts in every profile ever written: an entry out of place or
// mistyped would change every user's settings.
TEST(FixedListsTest, HoldTheFormsEntriesInTheirOrder) {
  // The views are copied into strings so that each list can be compared as a whole. A missing or
  // additional entry then fails the test just as a wrong one does.
  const auto texts = [](std::span<const std::string_view> list) {
    return std::vector<std::string>(list.begin(), list.end());
  };
  EXPECT_EQ(texts(kGammaList),
            (std::vector<std::string>{"1.80", "1.75", "1.70", "1.65", "1.60", "1.55",
                                      "1.50", "1.45", "1.40", "1.35", "1.30", "1.25",
                                      "1.20", "1.15", "1.10", "1.05", "1.00", "0.95",
                                      "0.90", "0.85", "0.80", "0.75", "0.70"}));
  EXPECT_EQ(texts(kSaturationList),
            (std::vector<std::string>{"5.00", "4.00", "3.00", "2.50", "2.00", "1.90",
                                      "1.80", "1.70", "1.60", "1.50", "1.40", "1.30",
                                      "1.20", "1.10", "1.00", "0.90", "0.80", "0.70",
                                      "0.60", "0.50", "0.40", "0.30", "0.20"}));
  EXPECT_EQ(texts(kSizeList),
            (std::vector<std::string>{"2560x1920", "1920x1440", "1600x1200", "1280x960",
                                      "1024x768", "800x600", "640x480", "480x360", "400x300",
                                      "320x240", "240x180", "160x120"}));
  EXPECT_EQ(texts(kQualityList), (std::vector<std::string>{"95", "90", "85", "80", "75", "70",
                                                           "60", "50", "30", "10"}));
  EXPECT_EQ(texts(kPatternList),
            (std::vector<std::string>{"###", "YYMMDD##", "YYMMDD-###", "YYMMDD-HHMM",
                                      "YYMMDD-HHMMSS", "YY-MM-DD-###"}));
}

// A stored Resize keeps the size it named before the larger sizes came: 0 to 6 are the first
// cameras' sizes, the new ones count up from 7 whatever their place in the list.
TEST(FixedListsTest, AStoredSizeNamesTheSameSizeItAlwaysNamed) {
  const char* const byStored[] = {"800x600",  "640x480",  "480x360",   "400x300",
                                  "320x240",  "240x180",  "160x120",   "1024x768",
                                  "1280x960", "1600x1200", "1920x1440", "2560x1920"};
  for (int stored = 0; stored < 12; ++stored) {
    const int line = SizeLineOfResize(stored);
    ASSERT_GE(line, 0) << stored;
    // The line was checked above with ASSERT_GE, which leaves the test on -1. Turned into an
    // unsigned index, -1 would reach far outside the list.
    EXPECT_EQ(kSizeList[static_cast<std::size_t>(line)], byStored[stored]) << stored;
    EXPECT_EQ(ResizeOfSizeLine(line), stored);
  }
  // Both directions answer -1 just below the range, just above it and far outside, which is how
  // loading can tell that it must use the default.
  for (const int outside : {-1, 12, 100}) {
    EXPECT_EQ(SizeLineOfResize(outside), -1) << outside;
    EXPECT_EQ(ResizeOfSizeLine(outside), -1) << outside;
  }
}

// ---- where the profile lives ----

class ProfilePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied into a string, since the pointer from getenv may no longer be valid
      // once the test calls setenv. An unset variable is noted as nullopt, which keeps it apart
      // from one that is set but empty.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      // A variable that was unset is removed again and not set to an empty text. Without this step
      // the later tests in the same process would find HOME at "/home/tester" and expect their
      // default folders there.
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(ProfilePathTest, FollowsXdgConfigHome) {
  struct Case {
    std::optional<const char*> configHome;
    const char* path;
  };
  // An empty or relative XDG_CONFIG_HOME counts as not set, and the path then falls back to
  // .config under HOME. Joining the relative one would make the profile's place depend on the
  // folder the program was started from.
  const Case cases[] = {
      {"/xdg/config", "/xdg/config/kob.ini"},
      {std::nullopt, "/home/tester/.config/kob.ini"},
      {"", "/home/tester/.config/kob.ini"},
      {"relative/config", "/home/tester/.config/kob.ini"},
  };
  // The folder does not have to exist, because the test compares the path as text and neither
  // opens nor creates anything there.
  setenv("HOME", "/home/tester", 1);
  for (const Case& c : cases) {
    if (c.configHome) setenv("XDG_CONFIG_HOME", *c.configHome, 1);
    else unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultProfilePath(), c.path) << c.configHome.value_or("(unset)");
  }
}

}  // namespace
}  // namespace kob
