// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/source_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text_compare.h"
#include "tests/batch/batch_test_support.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using test::RecordingWindowSystem;
using test::TempFolder;

// Checks how a folder is scanned into the list of source pictures and how a later change to that
// folder is noticed. ScanPictures collects the files, sorts them, replaces the SourceList and
// fills the window's lines, each built by PictureLine from the path and the local creation time.
// It also stores a signature made of last write times, which IsFolderUnchanged compares with the
// folder's present state. The tests use real files in a temporary folder and a recording window,
// so they can set write times and read back lines and messages.
constexpr const char* kLimitMessage = "一度に変換できる画像は９９９個までです";

// One byte is enough, because the scan goes by name and file times and accepts a file that holds
// no picture.
void Touch(const std::string& path) { std::ofstream(path).put('x'); }

struct LineCase {
  const char* path;
  PictureDate date;
  const char* line;
};

// A short name used to show a piece of its folder ("rd/P0001" for .../card/P0001.jpg).
TEST(PictureLine, LabelIsTheNamesLastEightCharactersBeforeItsExtension) {
  const LineCase cases[] = {
      {"/media/card/DCIM/PIC00001.JPG", {97, 8, 13, 13, 5, 9}, " PIC00001 97/ 8/13 13:05:09"},
      {"/media/card/P0001.jpg", {97, 8, 13, 13, 5, 9}, " P0001    97/ 8/13 13:05:09"},
      {"/x/DCIM/A.JPG", {3, 3, 5, 9, 7, 2}, " A         3/ 3/ 5  9:07:02"},
      {"/d/IMG_20240101_0001.jpeg", {0, 12, 31, 23, 59, 59}, " 101_0001  0/12/31 23:59:59"},
      {"/d/.jpg", {0, 12, 31, 23, 59, 59}, " .jpg      0/12/31 23:59:59"},  // all name, no stem
      {"/d/a.b.jpg", {0, 12, 31, 23, 59, 59}, " a.b       0/12/31 23:59:59"},
      {"/m/写真ファイル0001.jpg", {97, 8, 13, 13, 5, 9},
      " ファイル0001 97/ 8/13 13:05:09"},  // characters, never a cut UTF-8 byte
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(PictureLine(c.path, c.date), c.line) << c.path;
  }
}

TEST(PictureDate, IsTheLocalTimeWithTheYearModulo100) {
  // TZ is Asia/Tokyo (UTC+9) in the tests.
  struct Case {
    std::int64_t seconds;
    PictureDate date;
  };
  // The year must be taken after the change to local time: 946652400 is still 31 December 1999 in
  // UTC, but gives year 0 here.
  const Case cases[] = {
      {1046822822, {3, 3, 5, 9, 7, 2}},   // 2003-03-05 00:07:02 UTC
      {871445109, {97, 8, 13, 13, 5, 9}},  // 1997-08-13 04:05:09 UTC
      {0, {70, 1, 1, 9, 0, 0}},
      {946652400, {0, 1, 1, 0, 0, 0}},     // the first second of 2000 in Tokyo
  };
  for (const Case& c : cases) {
    const PictureDate d = ToPictureDate(c.seconds);
    // Comparing the six fields as one vector prints them all on a failure, and the seconds name
    // the row.
    EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second}),
              (std::vector<int>{c.date.year, c.date.month, c.date.day, c.date.hour,
                                c.date.minute, c.date.second}))
        << c.seconds;
  }
}

class ScanTest : public ::testing::Test {
 protected:
  TempFolder folder;
  LinuxFileSystem files;
  RecordingWindowSystem window;
  SourceList list;
};

TEST_F(ScanTest, SortsIgnoringCaseAndKeepsOnlyFilesNamedJpg) {
  for (const char* name : {"PIC00010.JPG", "pic00002.jpg", "PIC00001.JPG", "AB.JPG", "A_B.JPG",
                           "movie.avi", "x.jpeg", "y.jpg.txt", "Mixed.JpG"}) {
    Touch(folder / name);
  }
  // A folder whose name ends in .jpg must not enter the list, so the name alone does not decide.
  std::filesystem::create_directory(folder / "folder.jpg");

  ScanPictures(list, folder.str(), files, window);

  const std::string base = folder.str() + "/";
  // "A_B" comes before "AB" because letters are compared as small ones: '_' is 95 and 'b' is 98.
  // Compared as capitals, 'B' would be 66 and the order would turn round.
  const std::vector<std::string> expected = {"A_B.JPG", "AB.JPG", "Mixed.JpG", "PIC00001.JPG",
                                             "pic00002.jpg", "PIC00010.JPG"};
  // Both sizes are asserted before the loop, since it indexes the expected names and the window's
  // lines by the list's count.
  ASSERT_EQ(list.count(), static_cast<int>(expected.size()));
  ASSERT_EQ(window.pictureLines.size(), expected.size());
  for (int i = 0; i < list.count(); ++i) {
    EXPECT_EQ(list.path(i), base + expected[static_cast<std::size_t>(i)]);
    const FileTimes times = *files.GetFileTimes(list.path(i));
    // The displayed date comes from the creation time, whereas the signature is built from last
    // write times.
    const PictureDate date = ToPictureDate(times.creation.seconds);
    EXPECT_EQ(list.date(i).minute, date.minute);
    EXPECT_EQ(window.pictureLines[static_cast<std::size_t>(i)], PictureLine(list.path(i), date));
  }
  EXPECT_EQ(window.pictureSelection, -1);
  EXPECT_TRUE(window.messages.empty());
}

TEST_F(ScanTest, SignatureIsTheWrappingSumOfLastWriteTimes) {
  // The three times add up to 5,000,000,123, which wraps to 705,032,827 in 32 bits.
  const std::int64_t times[] = {4'000'000'000, 1'000'000'000, 123};  // the sum passes 2^32
  std::uint32_t sum = 0;
  int n = 0;
  for (std::int64_t t : times) {
    const std::string path = folder / test::Numbered("P", n++);
    Touch(path);
    test::SetLastWrite(path, t);
    sum += static_cast<std::uint32_t>(t);
  }
  ScanPictures(list, folder.str() + "/", files, window);  // a trailing "/" is not doubled
  EXPECT_EQ(list.folderSignature(), sum);
  EXPECT_EQ(list.path(0), folder.str() + "/P0.jpg");
  // The scan was given the folder with a trailing "/" and this check without it; both must reach
  // the same files and the same sum.
  EXPECT_TRUE(IsFolderUnchanged(list, folder.str(), files));

  // One second more on a single file changes the sum by 1, which is enough to report a change.
  test::SetLastWrite(folder / "P1.jpg", 1'000'000'001);  // rewritten since the scan
  EXPECT_FALSE(IsFolderUnchanged(list, folder.str(), files));
}

TEST_F(ScanTest, MissingFolderGivesAnEmptyUnchangedList) {
  Touch(folder / "old.jpg");
  ScanPictures(list, folder.str(), files, window);
  ASSERT_EQ(list.count(), 1);

  // Scanning again replaces the earlier entry and its window line instead of adding to them. A
  // missing folder has no times to add, so its signature is 0 and the later check finds 0 again.
  ScanPictures(list, folder / "missing", files, window);
  EXPECT_EQ(list.count(), 0);
  EXPECT_TRUE(window.pictureLines.empty());
  EXPECT_EQ(list.folderSignature(), 0u);
  EXPECT_TRUE(IsFolderUnchanged(list, folder / "missing", files));
  EXPECT_TRUE(window.messages.empty());
}

// The pictures are made out of name order, so that the folder's own order is neither; the list
// keeps the first 999 of its own order, and the rest are the last names.
TEST_F(ScanTest, KeepsTheFirst999InNameOrderWithOneMessageAndStaysUnchanged) {
  constexpr int kPictures = 1003;
  std::vector<std::string> names;
  for (int i = 0; i < kPictures; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.jpg", (i * 7919) % kPictures);  // 7919 is prime
    names.push_back(name);
    const std::string path = folder / name;
    Touch(path);
    test::SetLastWrite(path, 1'000'000 + i);
  }
  int countDuringMessage = -1;
  window.onMessage = [&](const std::string&) { countDuringMessage = list.count(); };

  ScanPictures(list, folder.str(), files, window);

  EXPECT_EQ(window.messages, std::vector<std::string>{kLimitMessage});
  EXPECT_EQ(countDuringMessage, 0);  // the list is replaced only once the scan is complete
  ASSERT_EQ(list.count(), kMaxPictures);
  EXPECT_EQ(window.pictureLines.size(), static_cast<std::size_t>(kMaxPictures));
  std::sort(names.begin(), names.end());
  for (int i = 0; i < list.count(); ++i) {
    ASSERT_EQ(list.path(i), folder / names[static_cast<std::size_t>(i)]);
  }
  // The card did not change: the input folder button must open the browser, not rescan. The
  // signature is that of the listed pictures: a picture left out does not count.
  EXPECT_TRUE(IsFolderUnchanged(list, folder.str(), files));
  test::SetLastWrite(folder / "F1002.jpg", 5);
  EXPECT_TRUE(IsFolderUnchanged(list, folder.str(), files));
  test::SetLastWrite(list.path(500), 5);
  EXPECT_FALSE(IsFolderUnchanged(list, folder.str(), files));
}

// The message appears on reaching the limit, not on passing it, even though no picture was left
// out.
TEST_F(ScanTest, ExactlyTheLimitShowsTheMessage) {
  for (int i = 0; i < kMaxPictures; ++i) Touch(folder / test::Numbered("F", i));
  ScanPictures(list, folder.str(), files, window);
  EXPECT_EQ(list.count(), kMaxPictures);
  EXPECT_EQ(window.messages.size(), 1u);
}

// A card's root or its DCIM folder: the pictures of each DCF folder, folder by folder, and nothing
// of the other folders (MISC, a folder inside a DCF folder, one not named as a camera names it).
TEST_F(ScanTest, ACardsRootOrDcimFolderListsEveryDcfFolder) {
  const std::string card = folder.str();
  for (const char* sub : {"DCIM/101CANON", "DCIM/100CANON/SUB", "DCIM/PHOTOS", "MISC"}) {
    std::filesystem::create_directories(folder / sub);
  }
  std::int64_t time = 1'000'000;
  for (const char* name : {"DCIM/101CANON/IMG_0102.JPG", "DCIM/101CANON/IMG_0101.JPG",
                           "DCIM/100CANON/img_0002.jpg", "DCIM/100CANON/IMG_0001.JPG",
                           "DCIM/100CANON/SUB/IMG_0003.JPG", "DCIM/PHOTOS/a.jpg", "MISC/b.jpg"}) {
    Touch(folder / name);
    test::SetLastWrite(folder / name, time += 1000);
  }
  const std::vector<std::string> expected = {
      card + "/DCIM/100CANON/IMG_0001.JPG", card + "/DCIM/100CANON/img_0002.jpg",
      card + "/DCIM/101CANON/IMG_0101.JPG", card + "/DCIM/101CANON/IMG_0102.JPG"};
  for (const std::string& input : {card, card + "/", card + "/DCIM", card + "/DCIM/"}) {
    ScanPictures(list, input, files, window);
    std::vector<std::string> paths;
    for (int i = 0; i < list.count(); ++i) paths.push_back(list.path(i));
    EXPECT_EQ(paths, expected) << input;
    ASSERT_EQ(window.pictureLines.size(), expected.size());
    EXPECT_EQ(window.pictureLines[2].substr(0, 10), " IMG_0101 ");
    EXPECT_TRUE(IsFolderUnchanged(list, input, files)) << input;
  }
  // Every DCF folder is in the signature; the other folders are not.
  test::SetLastWrite(folder / "MISC/b.jpg", 7);
  EXPECT_TRUE(IsFolderUnchanged(list, card, files));
  test::SetLastWrite(folder / "DCIM/101CANON/IMG_0102.JPG", 7);
  EXPECT_FALSE(IsFolderUnchanged(list, card, files));
  EXPECT_TRUE(window.messages.empty());
}

// A folder that holds pictures itself is listed as it always was, though it has a DCIM folder.
TEST_F(ScanTest, AFolderOfPicturesIsListedAloneThoughItHoldsACard) {
  std::filesystem::create_directories(folder / "DCIM/100CANON");
  Touch(folder / "DCIM/100CANON/IMG_0001.JPG");
  Touch(folder / "own.jpg");
  ScanPictures(list, folder.str(), files, window);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.path(0), folder / "own.jpg");
}

// The limit counts the pictures of every folder together, in list order.
TEST_F(ScanTest, TheLimitCountsTheDcfFoldersTogether) {
  for (const char* sub : {"DCIM/100CANON", "DCIM/101CANON"}) {
    std::filesystem::create_directories(folder / sub);
    for (int i = 0; i < 600; ++i) Touch(folder / (std::string(sub) + "/" + test::Numbered("IMG_", 1000 + i)));
  }
  ScanPictures(list, folder.str(), files, window);
  EXPECT_EQ(window.messages, std::vector<std::string>{kLimitMessage});
  ASSERT_EQ(list.count(), kMaxPictures);
  EXPECT_EQ(list.path(599), folder / "DCIM/100CANON/IMG_1599.jpg");
  EXPECT_EQ(list.path(600), folder / "DCIM/101CANON/IMG_1000.jpg");
  EXPECT_EQ(list.path(kMaxPictures - 1), folder / "DCIM/101CANON/IMG_1398.jpg");
}

TEST_F(ScanTest, LongPathsAreKeptWhole) {
  // Six levels of 61 characters add 366 to the path, while each single name stays at 60. They are
  // created one at a time because create_directory needs an existing parent.
  std::string deep = folder.str();
  for (int i = 0; i < 6; ++i) {
    deep += '/';
    deep.append(60, static_cast<char>('a' + i));
    std::filesystem::create_directory(deep);
  }
  Touch(deep + "/PIC00001.JPG");
  ScanPictures(list, deep, files, window);
  ASSERT_EQ(list.count(), 1);
  EXPECT_GT(list.path(0).size(), 259u);
  EXPECT_EQ(list.path(0), deep + "/PIC00001.JPG");
  EXPECT_EQ(window.pictureLines[0].substr(0, 10), " PIC00001 ");
}

TEST_F(ScanTest, AFileThatVanishedBeforeItsTimeWasReadIsLeftOut) {
  Touch(folder / "a.jpg");
  ScanPictures(list, folder.str(), files, window);
  // Without file times there is no date to show, so the call returns false and neither the list
  // nor the window gets an entry.
  EXPECT_FALSE(AddPictureLine(list, folder / "gone.jpg", files, window));
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(window.pictureLines.size(), 1u);
  // The path is already listed and is accepted again, so adding a line does not look for
  // duplicates.
  EXPECT_TRUE(AddPictureLine(list, folder / "a.jpg", files, window));
  EXPECT_EQ(window.pictureLines.size(), 2u);
}

TEST_F(ScanTest, RemoveEntryMovesTheLaterOnesDown) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Touch(folder / name);
  ScanPictures(list, folder.str(), files, window);
  const std::uint32_t signature = list.folderSignature();
  list.RemoveEntry(1);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.path(0), folder / "a.jpg");
  EXPECT_EQ(list.path(1), folder / "c.jpg");
  // The signature still describes the folder as it was scanned, not the shortened list, so
  // removing an entry must not recompute it.
  EXPECT_EQ(list.folderSignature(), signature);
}

}  // namespace
}  // namespace kob
