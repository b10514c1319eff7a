#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/new_file.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unwritable_path.h"

namespace kob {
namespace {

using new_file_detail::Publish;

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

class NewFileTest : public ::testing::Test {
 protected:
  test::TempFolder folder;
};

TEST_F(NewFileTest, WritesTheBytesUnderTheNameAndNothingElse) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3'000'000}}) {
    const std::string name = "new" + std::to_string(size) + ".jpg";
    const std::vector<std::uint8_t> bytes = Pattern(size, 3);
    ASSERT_EQ(WriteNewFile(folder / name, bytes), NewFileResult::Written);
    EXPECT_EQ(Contents(folder / name), bytes);
  }
  EXPECT_EQ(Entries(folder.path()), (Names{"new0.jpg", "new1.jpg", "new3000000.jpg"}));
}

TEST_F(NewFileTest, PermissionsAreThoseOfAnOrdinaryNewFile) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    const mode_t previous = umask(mask);
    const std::string path = folder / ("mode" + std::to_string(mask) + ".jpg");
    const NewFileResult result = WriteNewFile(path, Pattern(10, 1));
    umask(previous);
    ASSERT_EQ(result, NewFileResult::Written);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
  }
}

TEST_F(NewFileTest, ATakenNameIsNeverReplaced) {
  const std::vector<std::uint8_t> original = Pattern(100, 9);
  Put(folder / "file.jpg", original);
  std::filesystem::create_directory(folder / "folder.jpg");
  std::filesystem::create_symlink(folder / "nowhere", folder / "dangling.jpg");
  for (const char* name : {"file.jpg", "folder.jpg", "dangling.jpg"}) {
    EXPECT_EQ(WriteNewFile(folder / name, Pattern(50, 1)), NewFileResult::NameTaken) << name;
  }
  EXPECT_EQ(Contents(folder / "file.jpg"), original);
  EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
  EXPECT_EQ(Entries(folder.path()), (Names{"dangling.jpg", "file.jpg", "folder.jpg"}));
}

TEST_F(NewFileTest, APathThatCannotTakeAFileFails) {
  for (const std::string& path :
       {folder / "missing/file.jpg", folder.str() + "/", std::string(), folder / "a.jpg/b.jpg"}) {
    EXPECT_EQ(WriteNewFile(path, Pattern(10, 1)), NewFileResult::Failed) << path;
  }
  EXPECT_TRUE(Entries(folder.path()).empty());
}

TEST_F(NewFileTest, AnUnwritableFolderFails) {
  std::filesystem::create_directory(folder / "locked");
  test::UnwritablePath locked(folder / "locked");
  if (!locked.active()) GTEST_SKIP() << "this file system has no immutable attribute";
  EXPECT_EQ(WriteNewFile(folder / "locked/out.jpg", Pattern(10, 1)), NewFileResult::Failed);
  EXPECT_TRUE(Entries(folder.path() / "locked").empty());
}

TEST_F(NewFileTest, AFullDiskFailsAndLeavesNothing) {
  const test::SmallDisk disk(folder / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
  EXPECT_EQ(WriteNewFile(folder / "disk/big.jpg", Pattern(1 << 20, 5)), NewFileResult::Failed);
  EXPECT_TRUE(Entries(folder.path() / "disk").empty());
  // The space of the failed write came back.
  EXPECT_EQ(WriteNewFile(folder / "disk/small.jpg", Pattern(40000, 5)), NewFileResult::Written);
  EXPECT_EQ(Entries(folder.path() / "disk"), Names{"small.jpg"});
}

TEST_F(NewFileTest, AWriteRefusedPartWayFailsAndLeavesNothing) {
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
  const NewFileResult result = WriteNewFile(folder / "big.jpg", Pattern(100000, 5));
  setrlimit(RLIMIT_FSIZE, &previousLimit);
  sigaction(SIGXFSZ, &previousAction, nullptr);
  EXPECT_EQ(result, NewFileResult::Failed);
  EXPECT_TRUE(Entries(folder.path()).empty());
}

TEST_F(NewFileTest, OfWritersRacingForOneNameExactlyOneWins) {
  constexpr int kWriters = 8;
  constexpr std::size_t kSize = 200000;
  for (int round = 0; round < 5; ++round) {
    const std::string path = folder / ("race" + std::to_string(round) + ".jpg");
    std::vector<NewFileResult> results(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        results[w] = WriteNewFile(path, Pattern(kSize, static_cast<std::uint8_t>(w)));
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

// The fallbacks, run directly: no file system on a test machine needs them.
TEST_F(NewFileTest, EveryWayOfTakingTheNameRefusesATakenOne) {
  const std::vector<std::uint8_t> original = Pattern(30, 2);
  Put(folder / "taken.jpg", original);
  Put(folder / ".temp", Pattern(20, 4));
  EXPECT_EQ(new_file_detail::PublishByRename(folder / ".temp", folder / "taken.jpg"),
            Publish::NameTaken);
  EXPECT_EQ(new_file_detail::PublishByLink(folder / ".temp", folder / "taken.jpg"),
            Publish::NameTaken);
  EXPECT_EQ(new_file_detail::WriteExclusive(Pattern(20, 4), folder / "taken.jpg"),
            Publish::NameTaken);
  EXPECT_EQ(Contents(folder / "taken.jpg"), original);

  EXPECT_EQ(new_file_detail::PublishByLink(folder / ".temp", folder / "linked.jpg"), Publish::Done);
  EXPECT_EQ(Contents(folder / "linked.jpg"), Pattern(20, 4));
  EXPECT_EQ(new_file_detail::WriteExclusive(Pattern(25, 6), folder / "copied.jpg"), Publish::Done);
  EXPECT_EQ(Contents(folder / "copied.jpg"), Pattern(25, 6));
  EXPECT_EQ(new_file_detail::PublishByRename(folder / ".temp", folder / "renamed.jpg"),
            Publish::Done);
  EXPECT_EQ(Entries(folder.path()), (Names{"copied.jpg", "linked.jpg", "renamed.jpg", "taken.jpg"}));

  EXPECT_EQ(new_file_detail::WriteExclusive(Pattern(5, 1), folder / "missing/x.jpg"),
            Publish::Failed);
  EXPECT_EQ(new_file_detail::PublishByLink(folder / "gone", folder / "x.jpg"), Publish::Failed);
}

TEST_F(NewFileTest, WriteExclusiveRemovesWhatAFullDiskCut) {
  const test::SmallDisk disk(folder / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
  EXPECT_EQ(new_file_detail::WriteExclusive(Pattern(1 << 20, 1), folder / "disk/x.jpg"),
            Publish::Failed);
  EXPECT_TRUE(Entries(folder.path() / "disk").empty());
}

}  // namespace
}  // namespace kob
