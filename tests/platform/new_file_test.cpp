// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/new_file.h"
#include "tests/support/fat_card.h"
#include "tests/support/read_only_mount.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unwritable_path.h"

namespace kob {
namespace {

using new_file_detail::Publish;
using new_file_detail::Way;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

std::vector<std::uint8_t> Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every name in folder, hidden ones included: a temporary file left behind shows here.
std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;

// One way of making a new file under test: its bytes written from memory or copied from a file of
// the same file system (so that copy_file_range copies them), from a given way on.
struct Maker {
  const char* name;
  Way first;
  bool copy;
};

void PrintTo(const Maker& c, std::ostream* out) { *out << c.name; }

class NewFileTest : public ::testing::TestWithParam<Maker> {
 protected:
  // What a file is made of: for a copy, a source file that holds the bytes, put there first.
  struct Source {
    std::vector<std::uint8_t> bytes;
    std::string path;
  };
  Source SourceOf(std::vector<std::uint8_t> bytes) {
    Source source{std::move(bytes), {}};
    if (GetParam().copy) {
      source.path = sources / ("source" + std::to_string(++sourceCount) + ".jpg");
      Put(source.path, source.bytes);
    }
    return source;
  }
  NewFileResult Make(const std::string& path, const Source& source) {
    const Maker& maker = GetParam();
    return maker.copy ? new_file_detail::CopyToNewFileFrom(maker.first, source.path, path)
                      : new_file_detail::WriteNewFileFrom(maker.first, path, source.bytes);
  }
  NewFileResult Make(const std::string& path, std::vector<std::uint8_t> bytes) {
    return Make(path, SourceOf(std::move(bytes)));
  }

  test::TempFolder folder;
  test::TempFolder sources;  // outside the folder whose every name is checked
  std::atomic<int> sourceCount{0};
};

TEST_P(NewFileTest, WritesTheBytesUnderTheNameAndNothingElse) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3'000'000}}) {
    const std::string name = "new" + std::to_string(size) + ".jpg";
    const std::vector<std::uint8_t> bytes = Pattern(size, 3);
    ASSERT_EQ(Make(folder / name, bytes), NewFileResult::Written);
    EXPECT_EQ(Contents(folder / name), bytes);
  }
  EXPECT_EQ(Entries(folder.path()), (Names{"new0.jpg", "new1.jpg", "new3000000.jpg"}));
}

TEST_P(NewFileTest, PermissionsAreThoseOfAnOrdinaryNewFile) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    const Source source = SourceOf(Pattern(10, 1));
    const mode_t previous = umask(mask);
    const std::string path = folder / ("mode" + std::to_string(mask) + ".jpg");
    const NewFileResult result = Make(path, source);
    umask(previous);
    ASSERT_EQ(result, NewFileResult::Written);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
  }
}

TEST_P(NewFileTest, ATakenNameIsNeverReplaced) {
  const std::vector<std::uint8_t> original = Pattern(100, 9);
  Put(folder / "file.jpg", original);
  std::filesystem::create_directory(folder / "folder.jpg");
  std::filesystem::create_symlink(folder / "nowhere", folder / "dangling.jpg");
  for (const char* name : {"file.jpg", "folder.jpg", "dangling.jpg"}) {
    EXPECT_EQ(Make(folder / name, Pattern(50, 1)), NewFileResult::NameTaken) << name;
  }
  EXPECT_EQ(Contents(folder / "file.jpg"), original);
  EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
  EXPECT_EQ(Entries(folder.path()), (Names{"dangling.jpg", "file.jpg", "folder.jpg"}));
}

TEST_P(NewFileTest, APathThatCannotTakeAFileFails) {
  for (const std::string& path :
       {folder / "missing/file.jpg", folder.str() + "/", std::string(), folder / "a.jpg/b.jpg"}) {
    EXPECT_EQ(Make(path, Pattern(10, 1)), NewFileResult::Failed) << path;
  }
  EXPECT_TRUE(Entries(folder.path()).empty());
}

TEST_P(NewFileTest, AnUnwritableFolderFails) {
  std::filesystem::create_directory(folder / "locked");
  const Source source = SourceOf(Pattern(10, 1));
  test::UnwritablePath locked(folder / "locked");
  if (!locked.active()) GTEST_SKIP() << "this file system has no immutable attribute";
  EXPECT_EQ(Make(folder / "locked/out.jpg", source), NewFileResult::Failed);
  EXPECT_TRUE(Entries(folder.path() / "locked").empty());
}

TEST_P(NewFileTest, AReadOnlyFileSystemFailsAndSaysSo) {
  std::filesystem::create_directory(folder / "card");
  const test::ReadOnlyMount card(folder / "card");
  if (!card.mounted()) GTEST_SKIP() << "a read-only bind mount needs root (CAP_SYS_ADMIN)";
  EXPECT_EQ(Make(folder / "card/out.jpg", Pattern(1000, 1)), NewFileResult::Failed);
  EXPECT_EQ(errno, EROFS);
  EXPECT_TRUE(Entries(folder.path() / "card").empty());
}

TEST_P(NewFileTest, AFullDiskFailsAndLeavesNothing) {
  const test::SmallDisk disk(folder / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
  EXPECT_EQ(Make(folder / "disk/big.jpg", Pattern(1 << 20, 5)), NewFileResult::Failed);
  EXPECT_EQ(errno, ENOSPC);  // the cause, for the message that names it
  EXPECT_TRUE(Entries(folder.path() / "disk").empty());
  // The space of the failed write came back.
  EXPECT_EQ(Make(folder / "disk/small.jpg", Pattern(40000, 5)), NewFileResult::Written);
  EXPECT_EQ(Entries(folder.path() / "disk"), Names{"small.jpg"});
}

TEST_P(NewFileTest, AWriteRefusedPartWayFailsAndLeavesNothing) {
  const Source source = SourceOf(Pattern(100000, 5));
  // The file size limit makes the write fail part way (EFBIG) on any file system, as root too.
  struct sigaction ignore {};
  struct sigaction previousAction {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previousAction);
  rlimit previousLimit{};
  getrlimit(RLIMIT_FSIZE, &previousLimit);
  rlimit small = previousLimit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const NewFileResult result = Make(folder / "big.jpg", source);
  const int cause = errno;
  setrlimit(RLIMIT_FSIZE, &previousLimit);
  sigaction(SIGXFSZ, &previousAction, nullptr);
  EXPECT_EQ(result, NewFileResult::Failed);
  EXPECT_EQ(cause, EFBIG);
  EXPECT_TRUE(Entries(folder.path()).empty());
}

TEST_P(NewFileTest, OfWritersRacingForOneNameExactlyOneWins) {
  constexpr int kWriters = 8;
  constexpr std::size_t kSize = 200000;
  for (int round = 0; round < 5; ++round) {
    const std::string path = folder / ("race" + std::to_string(round) + ".jpg");
    std::vector<NewFileResult> results(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        results[w] = Make(path, Pattern(kSize, static_cast<std::uint8_t>(w)));
      });
    }
    for (std::thread& writer : writers) writer.join();
    const auto winner = std::find(results.begin(), results.end(), NewFileResult::Written);
    ASSERT_NE(winner, results.end());
    EXPECT_EQ(std::count(results.begin(), results.end(), NewFileResult::Written), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), NewFileResult::NameTaken), kWriters - 1);
    // The file is the winner's, whole.
    const auto w = static_cast<std::uint8_t>(winner - results.begin());
    EXPECT_EQ(Contents(path), Pattern(kSize, w));
  }
  EXPECT_EQ(Entries(folder.path()).size(), 5u) << "a temporary file was left behind";
}

// Each way on every machine, though the file systems of a test machine need only the first.
INSTANTIATE_TEST_SUITE_P(
    EveryWay, NewFileTest,
    ::testing::Values(Maker{"Write", Way::Unnamed, false}, Maker{"WriteNamed", Way::Named, false},
                      Maker{"WritePlaceholder", Way::Placeholder, false},
                      Maker{"Copy", Way::Unnamed, true}, Maker{"CopyNamed", Way::Named, true},
                      Maker{"CopyPlaceholder", Way::Placeholder, true}),
    [](const ::testing::TestParamInfo<Maker>& maker) { return std::string(maker.param.name); });

class NewFileWayTest : public ::testing::Test {
 protected:
  test::TempFolder folder;
};

// The fallbacks, run directly: no file system on a test machine needs them.
TEST_F(NewFileWayTest, EveryWayOfTakingTheNameRefusesATakenOne) {
  const std::vector<std::uint8_t> original = Pattern(30, 2);
  Put(folder / "taken.jpg", original);
  Put(folder / ".temp", Pattern(20, 4));
  EXPECT_EQ(new_file_detail::PublishByRename(folder / ".temp", folder / "taken.jpg"),
            Publish::NameTaken);
  EXPECT_EQ(new_file_detail::PublishByLink(folder / ".temp", folder / "taken.jpg"),
            Publish::NameTaken);
  EXPECT_EQ(new_file_detail::PublishOverPlaceholder(folder / ".temp", folder / "taken.jpg"),
            Publish::NameTaken);
  EXPECT_EQ(Contents(folder / "taken.jpg"), original);

  EXPECT_EQ(new_file_detail::PublishByLink(folder / ".temp", folder / "linked.jpg"), Publish::Done);
  EXPECT_EQ(Contents(folder / "linked.jpg"), Pattern(20, 4));
  EXPECT_EQ(new_file_detail::PublishOverPlaceholder(folder / ".temp", folder / "placed.jpg"),
            Publish::Done);
  EXPECT_EQ(Contents(folder / "placed.jpg"), Pattern(20, 4));
  Put(folder / ".temp", Pattern(25, 6));
  EXPECT_EQ(new_file_detail::PublishByRename(folder / ".temp", folder / "renamed.jpg"),
            Publish::Done);
  EXPECT_EQ(Entries(folder.path()), (Names{"linked.jpg", "placed.jpg", "renamed.jpg", "taken.jpg"}));

  // A temporary that is gone leaves no placeholder behind.
  EXPECT_EQ(new_file_detail::PublishOverPlaceholder(folder / "gone", folder / "x.jpg"),
            Publish::Failed);
  EXPECT_EQ(new_file_detail::PublishOverPlaceholder(folder / "gone", folder / "missing/x.jpg"),
            Publish::Failed);
  EXPECT_EQ(new_file_detail::PublishByLink(folder / "gone", folder / "x.jpg"), Publish::Failed);
  EXPECT_EQ(Entries(folder.path()), (Names{"linked.jpg", "placed.jpg", "renamed.jpg", "taken.jpg"}));
}

// What a killed run leaves on a card without hard links: its temporaries and their placeholders
// are removed at the next run's start, a temporary that a running KOB still writes (flocked) is
// not, nor any other file, empty ones included.
TEST_F(NewFileWayTest, TheLeftoversOfAnEarlierRunAreRemovedButNotThoseBeingWritten) {
  const std::string tempOf265 = new_file_detail::TemporaryName("AAAAAAAAAA", "27-01-02-265.jpg");
  const std::string tempOf266 = new_file_detail::TemporaryName("BBBBBBBBBB", "27-01-02-266.jpg");
  const std::string writing = new_file_detail::TemporaryName("CCCCCCCCCC", "27-01-02-267.jpg");
  Put(folder / tempOf265, Pattern(1000, 1));
  Put(folder / "27-01-02-265.jpg", {});  // its placeholder, empty
  Put(folder / tempOf266, Pattern(100, 2));  // killed while writing: no placeholder yet
  Put(folder / writing, Pattern(100, 3));
  Put(folder / "27-01-02-267.jpg", {});
  Put(folder / "empty.jpg", {});  // the user's own
  Put(folder / ".kob-my-own-notes.txt", Pattern(10, 5));  // the user's own, hidden
  Put(folder / "27-01-02-264.jpg", Pattern(500, 4));
  const int held = open((folder / writing).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  EXPECT_EQ(RemoveUnfinishedFiles(folder.path()), 2);
  EXPECT_EQ(Entries(folder.path()), (Names{writing, ".kob-my-own-notes.txt", "27-01-02-264.jpg",
                                           "27-01-02-267.jpg", "empty.jpg"}));
  close(held);
  EXPECT_EQ(RemoveUnfinishedFiles(folder.path()), 1);
  EXPECT_EQ(Entries(folder.path()),
            (Names{".kob-my-own-notes.txt", "27-01-02-264.jpg", "empty.jpg"}));
  EXPECT_EQ(RemoveUnfinishedFiles(folder / "missing"), 0);
}

// Root may always link a descriptor; the /proc link is what other users have on older kernels.
TEST_F(NewFileWayTest, BothLinksOfAnUnnamedFileRefuseATakenName) {
  const std::vector<std::uint8_t> original = Pattern(30, 2);
  Put(folder / "taken.jpg", original);
  const struct {
    const char* name;
    Publish (*link)(int, const std::string&);
  } links[] = {{"descriptor.jpg", new_file_detail::LinkByDescriptor},
               {"proc.jpg", new_file_detail::LinkByProcPath}};
  for (const auto& link : links) {
    const int fd = open(folder.str().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) GTEST_SKIP() << "this file system has no unnamed files (O_TMPFILE)";
    ASSERT_EQ(write(fd, "unnamed", 7), 7);
    EXPECT_EQ(link.link(fd, folder / "taken.jpg"), Publish::NameTaken) << link.name;
    EXPECT_EQ(link.link(fd, folder / link.name), Publish::Done) << link.name;
    close(fd);
    EXPECT_EQ(Contents(folder / link.name),
              (std::vector<std::uint8_t>{'u', 'n', 'n', 'a', 'm', 'e', 'd'}));
  }
  EXPECT_EQ(Contents(folder / "taken.jpg"), original);
  EXPECT_EQ(Entries(folder.path()), (Names{"descriptor.jpg", "proc.jpg", "taken.jpg"}));
}

// A real file system that offers none of the ways before the last: the file is still made whole,
// a taken name is still refused, and no temporary name stays behind.
TEST_F(NewFileWayTest, OnACardOfFatTheLastWayMakesTheFileWhole) {
  const test::FatCard card(folder / "card");
  if (!card.mounted()) GTEST_SKIP() << card.whyNot();
  const std::string source = folder / "source.jpg";
  Put(source, Pattern(300000, 4));
  EXPECT_EQ(WriteNewFile(folder / "card/written.jpg", Pattern(200000, 3)), NewFileResult::Written);
  EXPECT_EQ(CopyToNewFile(source, folder / "card/copied.jpg"), NewFileResult::Written);
  EXPECT_EQ(Contents(folder / "card/written.jpg"), Pattern(200000, 3));
  EXPECT_EQ(Contents(folder / "card/copied.jpg"), Pattern(300000, 4));
  EXPECT_EQ(WriteNewFile(folder / "card/copied.jpg", Pattern(10, 1)), NewFileResult::NameTaken);
  EXPECT_EQ(CopyToNewFile(source, folder / "card/written.jpg"), NewFileResult::NameTaken);
  EXPECT_EQ(Contents(folder / "card/written.jpg"), Pattern(200000, 3));
  EXPECT_EQ(Entries(folder.path() / "card"), (Names{"copied.jpg", "written.jpg"}));
}

// A card of exFAT mounted through FUSE (no unnamed files, no rename that refuses to replace, no
// hard links), written to without a pause by a process killed at a moment chosen at random: no
// name but a hidden one ever holds less than a whole file, and what the kill left is removed.
TEST_F(NewFileWayTest, AKillWhileWritingToACardOfExfatLeavesNoPartialFileUnderAFinalName) {
  const test::FatCard card(folder / "card", test::CardFormat::Exfat, 96LL << 20);
  if (!card.mounted()) GTEST_SKIP() << card.whyNot();
  const std::vector<std::uint8_t> whole = Pattern(std::size_t{3} << 20, 5);  // 3 MiB a picture
  const std::string source = folder / "source.jpg";
  Put(source, whole);
  std::mt19937 random(20270102);
  int leftovers = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        const std::string path = folder / ("card/" + std::to_string(i) + ".jpg");
        // Written from memory and copied from a file, as the conversion and the byte copy do.
        if (i % 2 == 0) {
          WriteNewFile(path, whole);
        } else {
          CopyToNewFile(source, path);
        }
      }
    }
    usleep(std::uniform_int_distribution<useconds_t>(20000, 120000)(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // A kill between the placeholder and the rename over it leaves the placeholder, empty, with
    // its whole temporary beside it: nothing else may stand under a final name.
    const Names left = Entries(folder.path() / "card");
    const auto hasTemporary = [&left](const std::string& name) {
      return std::any_of(left.begin(), left.end(), [&name](const std::string& other) {
        return other.starts_with(".kob-") && other.ends_with("-" + name);
      });
    };
    for (const std::string& name : left) {
      if (name.starts_with(".")) continue;
      const std::vector<std::uint8_t> bytes = Contents(folder / ("card/" + name));
      if (bytes.empty() && hasTemporary(name)) continue;
      EXPECT_TRUE(bytes == whole) << name << " is not whole: " << bytes.size() << " bytes";
    }
    leftovers += RemoveUnfinishedFiles(folder / "card");
    for (const std::string& name : Entries(folder.path() / "card")) {
      EXPECT_FALSE(name.starts_with(".")) << name << " stayed";
      EXPECT_TRUE(Contents(folder / ("card/" + name)) == whole) << name << " stayed unfinished";
      std::filesystem::remove(folder / ("card/" + name));
    }
  }
  // Most kills come in the middle of a file: the removal had something to do.
  EXPECT_GT(leftovers, 0);
}

// ---- the byte copy ----

TEST_F(NewFileWayTest, ASourceThatIsNoReadableFileIsReportedAsSuchAndNothingIsMade) {
  test::TempFolder card;
  std::filesystem::create_directory(card / "folder.jpg");
  ASSERT_EQ(mkfifo((card / "pipe.jpg").c_str(), 0644), 0);  // no writer: opening must not wait
  std::filesystem::create_symlink(card / "nowhere", card / "dangling.jpg");
  for (const char* name : {"missing.jpg", "folder.jpg", "pipe.jpg", "dangling.jpg"}) {
    EXPECT_EQ(CopyToNewFile(card / name, folder / "out.jpg"), NewFileResult::SourceUnreadable)
        << name;
  }
  // The source is looked at first, as when it was read whole before the name was tried.
  Put(folder / "taken.jpg", Pattern(10, 1));
  EXPECT_EQ(CopyToNewFile(card / "missing.jpg", folder / "taken.jpg"),
            NewFileResult::SourceUnreadable);
  EXPECT_EQ(Entries(folder.path()), Names{"taken.jpg"});
}

// Within one file system the kernel copies (copy_file_range, several calls of 8 MiB for the
// largest); from another, the loop through its buffer of 1 MiB does.
TEST_F(NewFileWayTest, ACopyHasEveryByteWithinAndAcrossFileSystems) {
  test::TempFolder card;
  const test::SmallDisk otherDisk(card / "tmpfs", 24 * 1024);
  const std::size_t sizes[] = {0, 1, (std::size_t{1} << 20) + 1, (std::size_t{17} << 20) + 3};
  for (const std::string& from : {card / "within", card / "tmpfs"}) {
    if (from == card / "tmpfs" && !otherDisk.mounted()) {
      GTEST_SKIP() << "a copy across file systems needs a tmpfs, and mounting one needs root";
    }
    std::filesystem::create_directories(from);
    for (const std::size_t size : sizes) {
      const std::vector<std::uint8_t> bytes = Pattern(size, static_cast<std::uint8_t>(size));
      Put(from + "/source.jpg", bytes);
      const std::string path = folder / "out.jpg";
      ASSERT_EQ(CopyToNewFile(from + "/source.jpg", path), NewFileResult::Written) << from;
      EXPECT_TRUE(Contents(path) == bytes) << from << ", " << size << " bytes";
      std::filesystem::remove(path);
    }
  }
  EXPECT_TRUE(Entries(folder.path()).empty());
}

// The bytes a process has written so far (write, copy_file_range), from /proc/<pid>/io; -1
// when the kernel does not count them.
std::int64_t BytesWrittenBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return -1;
}

// A copy of 200 MB, killed by SIGKILL part way (each try later than the one before), from a file
// of the same file system (the kernel copies) and of another (the loop copies, as from a card).
TEST_F(NewFileWayTest, AKillInTheMiddleOfALargeCopyLeavesNothing) {
  constexpr std::size_t kSize = std::size_t{200} << 20;
  constexpr std::int64_t kStep = std::int64_t{16} << 20;  // 16 MiB more copied at each try
  test::TempFolder card;
  const test::SmallDisk otherDisk(card / "tmpfs", 210 * 1024);
  std::vector<std::string> sources = {card / "big.jpg"};
  if (otherDisk.mounted()) sources.push_back(card / "tmpfs/big.jpg");
  const std::vector<std::uint8_t> piece = Pattern(std::size_t{1} << 20, 9);
  for (const std::string& source : sources) {
    std::ofstream out(source, std::ios::binary);
    for (std::size_t done = 0; done < kSize; done += piece.size()) {
      out.write(reinterpret_cast<const char*>(piece.data()),
                static_cast<std::streamsize>(piece.size()));
    }
    ASSERT_TRUE(out.good()) << source;
  }
  if (BytesWrittenBy(getpid()) < 0) GTEST_SKIP() << "this kernel does not count the bytes written";

  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string& source = sources[attempt % sources.size()];
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      _exit(CopyToNewFile(source, folder / "copy.jpg") == NewFileResult::Written ? 0 : 1);
    }
    // Killed once it has copied this much: part way, whichever way it copies.
    const std::int64_t killAt = (attempt / 2 + 1) * kStep;
    int status = 0;
    pid_t ended = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && BytesWrittenBy(child) < killAt &&
           std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::yield();
    }
    ASSERT_EQ(ended, 0) << "the copy ended before the kill: " << source;
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(Entries(folder.path()).empty()) << "try " << attempt << " from " << source;
  }
}

}  // namespace
}  // namespace kob
