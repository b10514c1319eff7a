// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/unwritable_path.h"

namespace kob {
namespace {

using test::TempFolder;
using test::UnwritablePath;

// Creates the file or replaces its content; binary mode keeps the bytes as given. ASSERT_TRUE
// returns from this helper alone, so a calling test goes on after a failure here.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

// utimensat takes the access time first and the modification time second, and follows a link to
// its target with flags of 0.
void SetTimes(const std::string& path, FileTime access, FileTime modification) {
  const struct timespec times[2] = {
      {static_cast<time_t>(access.seconds), static_cast<long>(access.nanoseconds)},
      {static_cast<time_t>(modification.seconds), static_cast<long>(modification.nanoseconds)}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The test reads the status directly instead of through the class under test. A fatal assertion
// needs a void function, so a failed stat is recorded with EXPECT and the zeroed status is
// returned.
struct stat StatOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

// GoogleTest builds a new fixture for each test, so names and times set in one test do not reach
// the next through folder_.
class FileSystemTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  LinuxFileSystem files_;
};

// ---- folder search ----

TEST_F(FileSystemTest, FindsJpegNamesInEveryLetterCaseAndFlagsFolders) {
  // Four of these match *.jpg. The others are near misses: another extension, no dot before jpg,
  // or .jpg followed by more.
  for (const char* name : {"a.jpg", "B.JPG", "c.Jpg", "photo.jpeg", "d.png", "jpg", "e.jpg.txt",
                           "\xE5\x86\x99\xE7\x9C\x9F.jPg"}) {
    WriteFile(folder_ / name, "x");
  }
  ASSERT_EQ(mkdir((folder_ / "DCIM.JPG").c_str(), 0755), 0);
  // The link's target does not exist, so a search that dropped entries whose target cannot be
  // examined would lose this name.
  ASSERT_EQ(symlink("nowhere", (folder_ / "dangling.jpg").c_str()), 0);
  SetTimes(folder_ / "B.JPG", {0, 0}, {1046822822, 500});

  const std::vector<FolderEntry> found = files_.FindFiles(folder_.str(), "*.jpg");

  std::vector<std::string> names;
  for (const FolderEntry& entry : found) names.push_back(entry.name);
  // The search promises no sorted order, so the names are sorted here. std::string compares bytes
  // as unsigned: "B" (0x42) comes before "a" (0x61), and the name starting with 0xE5 comes last.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B.JPG", "DCIM.JPG", "a.jpg", "c.Jpg",
                                             "dangling.jpg", "\xE5\x86\x99\xE7\x9C\x9F.jPg"}));
  for (const FolderEntry& entry : found) {
    EXPECT_EQ(entry.isFolder, entry.name == "DCIM.JPG") << entry.name;
    if (entry.name == "B.JPG") {
      // Whole seconds only: the 500 nanoseconds set above do not show in lastWriteTime.
      EXPECT_EQ(entry.lastWriteTime, 1046822822);
    }
  }
}

// Reads the folder directly with readdir and expects FindFiles to give the same sequence. Nothing
// may be added or removed between the two readings, as that could change the order.
TEST_F(FileSystemTest, KeepsTheFileSystemsOrder) {
  // Sorted by name, these would run P0, P1, P10, and by creation P0, P1, P2. Forty names make it
  // unlikely that the folder's own order agrees with either by chance.
  for (int i = 0; i < 40; ++i) {
    std::string name = "P";
    name += std::to_string(i);
    name += ".JPG";
    WriteFile(folder_ / name, "x");
  }
  std::vector<std::string> readOrder;
  DIR* dir = opendir(folder_.str().c_str());
  ASSERT_NE(dir, nullptr);
  while (const dirent* entry = readdir(dir)) {
    // Leaves out "." and "..", which readdir also returns.
    if (entry->d_name[0] == 'P') readOrder.emplace_back(entry->d_name);
  }
  closedir(dir);

  std::vector<std::string> names;
  for (const FolderEntry& entry : files_.FindFiles(folder_.str(), "*.jpg")) {
    names.push_back(entry.name);
  }
  EXPECT_EQ(names, readOrder);
}

TEST_F(FileSystemTest, FollowsLinksToFolders) {
  ASSERT_EQ(mkdir((folder_ / "real").c_str(), 0755), 0);
  // A relative target is resolved from the link's own folder. "real" does not match the pattern,
  // so the single entry found must be the link, with isFolder describing what it points to.
  ASSERT_EQ(symlink("real", (folder_ / "link.jpg").c_str()), 0);
  const auto found = files_.FindFiles(folder_.str(), "*.jpg");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].isFolder);
}

// An absent folder, a file given as the folder and a folder without a match all give the same
// empty list, so a caller cannot tell them apart by the result.
TEST_F(FileSystemTest, MissingOrNonFolderGivesNothing) {
  WriteFile(folder_ / "file.jpg", "x");
  EXPECT_TRUE(files_.FindFiles(folder_ / "missing", "*.jpg").empty());
  EXPECT_TRUE(files_.FindFiles(folder_ / "file.jpg", "*.jpg").empty());
  EXPECT_TRUE(files_.FindFiles(folder_.str(), "*.png").empty());
}

// ---- exists, folders, deletion ----

TEST_F(FileSystemTest, ExistsAndIsFolder) {
  WriteFile(folder_ / "file", "x");
  ASSERT_EQ(mkdir((folder_ / "sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub", (folder_ / "subLink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (folder_ / "dangling").c_str()), 0);
  struct Case {
    const char* name;
    bool exists;
    bool isFolder;
  };
  // A dangling link exists: its name is taken, so no new file may be given it.
  const Case cases[] = {{"file", true, false},     {"sub", true, true},
                        {"subLink", true, true},   {"dangling", true, false},
                        {"missing", false, false}, {"file/below", false, false}};
  // The two questions treat links differently: Exists asks about the name itself, IsFolder about
  // the target. "file/below" has a plain file where a folder is needed, and that too must read as
  // absent.
  for (const Case& c : cases) {
    EXPECT_EQ(files_.Exists(folder_ / c.name), c.exists) << c.name;
    EXPECT_EQ(files_.IsFolder(folder_ / c.name), c.isFolder) << c.name;
  }
}

TEST_F(FileSystemTest, MakeFolderMakesOneLevelWithTheUmasksMode) {
  // The umask belongs to the whole process, so it is fixed for a known result and put back at the
  // end. The checks between are EXPECTs, which do not leave the test before the restore.
  const mode_t mask = umask(022);
  const std::string made = folder_ / "out";
  EXPECT_TRUE(files_.MakeFolder(made));
  EXPECT_TRUE(files_.IsFolder(made));
  // 0777 without the bits of 022 is 0755. The mask 07777 drops the file type bits that st_mode
  // also carries.
  EXPECT_EQ(StatOf(made).st_mode & 07777, 0755u);
  EXPECT_FALSE(files_.MakeFolder(made)) << "an existing folder";
  EXPECT_FALSE(files_.MakeFolder(folder_ / "missing/out")) << "a missing parent";
  WriteFile(folder_ / "file", "x");
  EXPECT_FALSE(files_.MakeFolder(folder_ / "file")) << "a file of that name";
  umask(mask);
}

// What may happen to a picture's name between the moment it was shown and the answer "yes".
struct DeleteCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  // Changes the card at folder after a.jpg was identified; folder may be a link to card1.
  void (*change)(const std::string& root);
  DeleteResult expected;
  bool viaLink;  // the folder is given through a link to the card
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

// Every name under root, links as themselves.
std::vector<std::string> EveryName(const std::string& root) {
  std::vector<std::string> names;
  // The iterator does not descend into linked folders by default, so the files of card1 are not
  // listed a second time under the link "card".
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class DeleteIdentifiedFileTest : public FileSystemTest,
                                 public ::testing::WithParamInterface<DeleteCase> {};

// Only the picture that was shown is ever deleted: every card folder, the first and the one put in
// its place, keeps its a.jpg whenever the name no longer holds the file identified.
TEST_P(DeleteIdentifiedFileTest, DeletesOnlyTheFileIdentified) {
  const DeleteCase& c = GetParam();
  const std::string root = folder_.path();
  for (const char* card : {"card1", "card2"}) {
    ASSERT_EQ(mkdir((root + "/" + card).c_str(), 0755), 0);
    // Both pictures are 16 bytes long, so size alone cannot tell a.jpg of one card from a.jpg of
    // the other.
    WriteFile(root + "/" + card + "/a.jpg", std::string("picture of ") + card);
    WriteFile(root + "/" + card + "/b.jpg", "another picture");
  }
  std::string folder = root + "/card1";
  if (c.viaLink) {
    ASSERT_EQ(symlink("card1", (root + "/card").c_str()), 0);
    folder = root + "/card";
  }
  // The identity must be taken before the change runs, as it stands for the picture the user was
  // shown.
  const std::optional<FileIdentity> shown = files_.IdentifyFile(folder + "/a.jpg");
  ASSERT_TRUE(shown.has_value());
  if (c.change != nullptr) c.change(root);
  // Listed after the change and before the deletion, so the names the change made or moved are
  // expected to stay.
  std::vector<std::string> left = EveryName(root);

  EXPECT_EQ(files_.DeleteIdentifiedFile(folder + "/a.jpg", *shown), c.expected);
  // The real path is erased even when the folder was given through the link, because EveryName
  // lists the file under card1. For any other result the list must be wholly unchanged.
  if (c.expected == DeleteResult::Deleted) std::erase(left, root + "/card1/a.jpg");
  EXPECT_EQ(EveryName(root), left);
}

void Rename(const std::string& from, const std::string& to) {
  ASSERT_EQ(rename(from.c_str(), to.c_str()), 0) << from;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteIdentifiedFileTest,
    ::testing::Values(
        DeleteCase{"unchanged", nullptr, DeleteResult::Deleted, false},
        DeleteCase{"unchanged_through_a_link", nullptr, DeleteResult::Deleted, true},
        // Another card of the same names in the card's place.
        DeleteCase{"card_exchanged",
                   [](const std::string& root) {
                     // The swap needs a third name: rename cannot put a folder over one that is
                     // not empty. Afterwards card1/a.jpg holds "picture of card2".
                     Rename(root + "/card1", root + "/away");
                     Rename(root + "/card2", root + "/card1");
                     Rename(root + "/away", root + "/card2");
                   },
                   DeleteResult::Changed, false},
        // The mount point's link now names the other card.
        DeleteCase{"mount_re_pointed",
                   [](const std::string& root) {
                     // symlink does not replace an existing name, so the old link has to go first.
                     // The path card/a.jpg then leads to card2/a.jpg without having changed
                     // itself.
                     ASSERT_EQ(unlink((root + "/card").c_str()), 0);
                     ASSERT_EQ(symlink("card2", (root + "/card").c_str()), 0);
                   },
                   DeleteResult::Changed, true},
        DeleteCase{"replaced_by_a_link",
                   [](const std::string& root) {
                     // The picture shown survives as kept.jpg, while a.jpg is now a link. Neither
                     // the link nor b.jpg behind it may be deleted.
                     Rename(root + "/card1/a.jpg", root + "/card1/kept.jpg");
                     ASSERT_EQ(symlink("b.jpg", (root + "/card1/a.jpg").c_str()), 0);
                   },
                   DeleteResult::Changed, false},
        DeleteCase{"rewritten_in_place",
                   [](const std::string& root) {
                     // Appending keeps the same file under the same name but grows it from 16 to
                     // 25 bytes, so knowing which file it is does not suffice. The temporary
                     // stream closes at the end of the statement, before the deletion is tried.
                     std::ofstream(root + "/card1/a.jpg", std::ios::app) << " and more";
                   },
                   DeleteResult::Changed, false},
        DeleteCase{"gone",
                   [](const std::string& root) {
                     // A missing name counts as Changed, not Failed, and the picture is not looked
                     // for under its new name.
                     Rename(root + "/card1/a.jpg", root + "/card1/kept.jpg");
                   },
                   DeleteResult::Changed, false}),
    [](const auto& p) { return std::string(p.param.name); });

// IdentifyFile does give a folder an identity, so the refusal has to come from the deletion. The
// folder still matches that identity, hence Failed and not Changed.
TEST_F(FileSystemTest, AFolderIsNeitherIdentifiedAwayNorDeleted) {
  ASSERT_EQ(mkdir((folder_ / "sub").c_str(), 0755), 0);
  const std::optional<FileIdentity> folder = files_.IdentifyFile(folder_ / "sub");
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(files_.DeleteIdentifiedFile(folder_ / "sub", *folder), DeleteResult::Failed);
  EXPECT_TRUE(files_.IsFolder(folder_ / "sub"));
  EXPECT_FALSE(files_.IdentifyFile(folder_ / "missing.jpg").has_value());
}

TEST_F(FileSystemTest, DeleteFailsOnAProtectedCard) {
  const std::string card = folder_ / "card";
  ASSERT_EQ(mkdir(card.c_str(), 0755), 0);
  WriteFile(card + "/a.jpg", "x");
  const std::optional<FileIdentity> shown = files_.IdentifyFile(card + "/a.jpg");
  ASSERT_TRUE(shown.has_value());
  // Removing a name writes to the folder that holds it, so the folder is protected, not the file.
  // This comes after the file was made and identified.
  const UnwritablePath locked(card);
  if (!locked.active()) GTEST_SKIP() << "this file system cannot protect a folder";
  EXPECT_EQ(files_.DeleteIdentifiedFile(card + "/a.jpg", *shown), DeleteResult::Failed);
  EXPECT_TRUE(files_.Exists(card + "/a.jpg"));
}

// ---- times ----

TEST_F(FileSystemTest, ReadsTheLastWriteAndBirthTimes) {
  const std::string path = folder_ / "a.jpg";
  WriteFile(path, "x");
  // Access and last write times differ, so a mix-up of the two would show.
  SetTimes(path, {946652399, 0}, {1046822822, 123456789});

  const std::optional<FileTimes> times = files_.GetFileTimes(path);
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->lastWrite.seconds, 1046822822);
  EXPECT_EQ(times->lastWrite.nanoseconds, 123456789);

  struct statx status {};
  ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status), 0);
  // The kernel reports in stx_mask which fields it filled in; without this bit stx_btime means
  // nothing. The last write checks above have already run by then.
  if ((status.stx_mask & STATX_BTIME) == 0) GTEST_SKIP() << "no birth time on this file system";
  EXPECT_EQ(times->creation.seconds, status.stx_btime.tv_sec);
  EXPECT_EQ(times->creation.nanoseconds, status.stx_btime.tv_nsec);
  EXPECT_NE(times->creation.seconds, times->lastWrite.seconds) << "the birth time is its own";
}

TEST_F(FileSystemTest, CreationFallsBackToLastWriteWithoutBirthTime) {
  // procfs records no birth time, as FAT cards and many network file systems do not.
  const std::string path = "/proc/self/cmdline";
  struct statx status {};
  ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status), 0);
  // With a birth time present the fallback would not be used, and the comparison below would test
  // nothing.
  if ((status.stx_mask & STATX_BTIME) != 0) GTEST_SKIP() << "procfs has a birth time here";
  const std::optional<FileTimes> times = files_.GetFileTimes(path);
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->creation.seconds, times->lastWrite.seconds);
  EXPECT_EQ(times->creation.nanoseconds, times->lastWrite.nanoseconds);
  EXPECT_EQ(times->lastWrite.seconds, status.stx_mtime.tv_sec);
}

TEST_F(FileSystemTest, MissingFileHasNoTimes) {
  EXPECT_FALSE(files_.GetFileTimes(folder_ / "missing").has_value());
  // Setting times must not create the missing file; it reports false.
  EXPECT_FALSE(files_.SetFileTimes(folder_ / "missing", FileTimes{}));
}

TEST_F(FileSystemTest, SetFileTimesSetsLastWriteAndKeepsAccess) {
  const std::string path = folder_ / "new.jpg";
  WriteFile(path, "x");
  // The access time gets its own seconds and nanoseconds, so replacing it with the current time or
  // dropping the fraction would be noticed below.
  SetTimes(path, {946652399, 250}, {0, 0});

  FileTimes source;
  // A value found nowhere else in this test. Linux has no call to set a birth time, and this one
  // must not end up in the access or last write time.
  source.creation = {1000, 0};
  source.lastWrite = {1046822822, 987654321};
  ASSERT_TRUE(files_.SetFileTimes(path, source));

  const struct stat status = StatOf(path);
  EXPECT_EQ(status.st_mtim.tv_sec, 1046822822);
  EXPECT_EQ(status.st_mtim.tv_nsec, 987654321);
  EXPECT_EQ(status.st_atim.tv_sec, 946652399);
  EXPECT_EQ(status.st_atim.tv_nsec, 250);
}

TEST_F(FileSystemTest, SetFileTimesRefusesAnImpossibleTime) {
  const std::string path = folder_ / "new.jpg";
  WriteFile(path, "x");
  SetTimes(path, {0, 0}, {1046822822, 0});
  FileTimes bad;
  // Nanoseconds run from 0 to 999,999,999, so this is one too many. It must be refused, not
  // carried over into 6 seconds, and the earlier time must stay.
  bad.lastWrite = {5, 1'000'000'000};
  EXPECT_FALSE(files_.SetFileTimes(path, bad));
  EXPECT_EQ(StatOf(path).st_mtim.tv_sec, 1046822822);
}

// ---- whole files ----

TEST_F(FileSystemTest, ReadWholeFileGivesEveryByte) {
  // A fixed seed gives the same bytes at each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string bytes(300000, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  // An empty file must give an empty value, not a missing one. The length 2 is needed because the
  // string would otherwise end at its first zero byte.
  for (const std::string& content : {std::string(), std::string("\0\xFF", 2), bytes}) {
    const std::string path = folder_ / "file.jpg";
    WriteFile(path, content);
    const auto read = files_.ReadWholeFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::string(read->begin(), read->end()), content);
  }
}

TEST_F(FileSystemTest, ReadWholeFileFailsOnMissingFoldersAndPipes) {
  ASSERT_EQ(mkdir((folder_ / "sub.jpg").c_str(), 0755), 0);
  // A named pipe without a writer: reading it must not wait.
  ASSERT_EQ(mkfifo((folder_ / "pipe.jpg").c_str(), 0644), 0);
  EXPECT_FALSE(files_.ReadWholeFile(folder_ / "missing.jpg").has_value());
  // Linux lets a folder be opened for reading and fails only when it is read, so a successful open
  // is not enough to call it a file.
  EXPECT_FALSE(files_.ReadWholeFile(folder_ / "sub.jpg").has_value());
  EXPECT_FALSE(files_.ReadWholeFile(folder_ / "pipe.jpg").has_value());
}

}  // namespace
}  // namespace kob
