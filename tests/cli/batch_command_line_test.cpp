// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
//
// kob-batch run as a process: the input folder as a plain argument, the progress bar on a
// terminal and on a dumb one, and the system's messages in the user's language.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/process.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/locale_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_files.h"

extern char** environ;

namespace kob::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What kob-batch wrote to standard error, a terminal of type term, and its exit status.
struct TerminalResult {
  int exitStatus = -1;
  std::string terminal;
};

// Why no pseudo-terminal can be opened here (a chroot without /dev/pts, some package builders),
// or the empty text when one can.
std::string WhyNoPseudoTerminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return std::string("posix_openpt: ") + std::strerror(errno);
  std::string why;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    why = std::string("grantpt: ") + std::strerror(errno);
  } else {
    const char* name = ptsname(master);
    const int slave = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) why = std::string("opening the terminal's side: ") + std::strerror(errno);
    if (slave >= 0) close(slave);
  }
  close(master);
  return why;
}

// Runs kob-batch with standard error on a new pseudo-terminal, standard output to /dev/null, in
// home, with TERM=term.
TerminalResult RunOnTerminal(const std::vector<std::string>& args, const std::string& home,
                             const std::string& term) {
  TerminalResult result;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
  const std::string terminal = ptsname(master);

  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (text.starts_with("HOME=") || text.starts_with("XDG_CONFIG_HOME=") ||
        text.starts_with("TERM=")) {
      continue;
    }
    variables.push_back(text);
  }
  variables.push_back("HOME=" + home);
  variables.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  variables.push_back("TERM=" + term);
  std::vector<std::string> argv{KOB_BATCH_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argPointers;
  for (std::string& arg : argv) argPointers.push_back(arg.data());
  argPointers.push_back(nullptr);
  std::vector<char*> envPointers;
  for (std::string& variable : variables) envPointers.push_back(variable.data());
  envPointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_addclose(&actions, master);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, KOB_BATCH_EXE, &actions, nullptr, argPointers.data(),
                                  envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    close(master);
    return result;
  }
  // Read while it runs: a full terminal would hold it up. The end of its side reads as EIO.
  char buffer[4096];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    result.terminal.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

class BatchCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(card);
    fs::create_directories(home + "/.config");
  }
  void AddPictures(int count) const {
    for (int i = 0; i < count; ++i) {
      const std::string name = card + "/IMG_" + std::to_string(100 + i) + ".JPG";
      EXPECT_TRUE(WriteTestJpeg(name, 64 + 8 * i, 48, GradientPixel));
    }
  }
  ProcessResult Run(const std::vector<std::string>& args) const {
    return RunProcess(KOB_BATCH_EXE, args, home);
  }

  TempFolder root;
  const std::string card = root / "card";
  const std::string home = root / "home";
};

// As the tools kob-batch sits beside take it: the folder as a plain argument converts as -i does.
TEST_F(BatchCommandLineTest, ThePlainArgumentIsTheInputFolderAsMinusIGivesIt) {
  AddPictures(3);
  const std::string plain = root / "plain";
  const std::string named = root / "named";
  const ProcessResult byArgument = Run({"--quiet", "-o", plain, card});
  ASSERT_EQ(byArgument.exitStatus, 0) << byArgument.err;
  const ProcessResult byOption = Run({"--quiet", "-i", card, "-o", named});
  ASSERT_EQ(byOption.exitStatus, 0) << byOption.err;
  const std::vector<std::string> names = Names(plain);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(Names(named), names);
  for (const std::string& name : names) {
    EXPECT_EQ(ReadBytes(plain + "/" + name), ReadBytes(named + "/" + name)) << name;
  }
  EXPECT_TRUE(Contains(byArgument.out, card + "/IMG_100.JPG -> " + plain + "/")) << byArgument.out;
}

TEST_F(BatchCommandLineTest, TwoInputFoldersOrAnEmptyOneAreUsageErrors) {
  AddPictures(1);
  const std::string output = root / "out";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"-i", card, "-o", output, card}, "--input excludes DIR"},
      {{"-o", output, card, card}, "was not expected: " + card},
      {{"-o", output, ""}, "the folder must not be empty"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = Run(c.args);
    EXPECT_EQ(result.exitStatus, 2) << c.says;
    EXPECT_TRUE(Contains(result.err, c.says)) << result.err;
  }
  EXPECT_FALSE(fs::exists(output));  // nothing was converted
  EXPECT_TRUE(Contains(Run({"--help"}).out, "Usage: kob-batch [OPTIONS] [DIR]"));
}

// On a terminal the bar redraws its line ("\r["); a dumb terminal cannot go back over a line, so
// there it draws nothing, and only the messages reach it.
TEST_F(BatchCommandLineTest, TheProgressBarIsDrawnOnATerminalButNotOnADumbOne) {
  const std::string noTerminal = WhyNoPseudoTerminal();
  if (!noTerminal.empty()) GTEST_SKIP() << "no pseudo-terminal can be opened here: " << noTerminal;
  AddPictures(2);
  struct Case {
    const char* term;
    bool bar;
  };
  for (const Case& c : {Case{"xterm", true}, Case{"dumb", false}}) {
    SCOPED_TRACE(c.term);
    const std::string output = root / (std::string("out-") + c.term);
    const TerminalResult result = RunOnTerminal({"-o", output, card}, home, c.term);
    EXPECT_EQ(result.exitStatus, 0) << result.terminal;
    EXPECT_EQ(Contains(result.terminal, "\r["), c.bar) << result.terminal;
    EXPECT_EQ(Contains(result.terminal, "] 2/2"), c.bar) << result.terminal;
    EXPECT_EQ(Names(output).size(), 2u);
  }
}

struct LanguageCase {
  const char* name;
  const char* lang;
  // The message of a picture that cannot be read, before and after its path.
  const char* unreadable;
  const char* afterPath;
  const char* notCreatable;  // the message of an output folder in a missing folder
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; }

class BatchLanguageTest : public BatchCommandLineTest,
                          public ::testing::WithParamInterface<LanguageCase> {};

// The system's messages in the user's language, kob-batch's own lines in English always.
TEST_P(BatchLanguageTest, TheSystemsMessagesAreInTheUsersLanguage) {
  const LocaleEnvironment locale(GetParam().lang);
  const std::string damaged = card + "/IMG_0001.JPG";
  ASSERT_TRUE(WriteBytes(damaged, {0xFF, 0xD8, 0xFF, 0x00, 0x12, 0x34}));
  const ProcessResult read = Run({"--quiet", "-o", root / "out", card});
  EXPECT_EQ(read.exitStatus, 1);
  EXPECT_TRUE(Contains(read.err, GetParam().unreadable + damaged + GetParam().afterPath + "\n"))
      << read.err;
  EXPECT_TRUE(Contains(read.err, "kob-batch: not written: " + damaged)) << read.err;

  const std::string unmakeable = root / "missing/out";
  const ProcessResult made = Run({"--quiet", "-o", unmakeable, card});
  EXPECT_EQ(made.exitStatus, 2);
  EXPECT_TRUE(Contains(made.err, std::string(GetParam().notCreatable) + "\n")) << made.err;
  EXPECT_TRUE(Contains(made.err, "kob-batch: the output folder cannot be created: ")) << made.err;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, BatchLanguageTest,
    ::testing::Values(
        LanguageCase{"English", "en_US.UTF-8", "The JPEG file \u201c", "\u201d could not be read",
                     "This folder cannot be created, because its parent folder does not exist"},
        LanguageCase{"Japanese", "ja_JP.UTF-8", "JPEGファイル【", "】を読み込めませんでした",
                     "親フォルダがないため、このフォルダを作成できません"},
        // The C locale shows the system's own texts, which are Japanese.
        LanguageCase{"CLocale", "C.UTF-8", "JPEGファイル【", "】を読み込めませんでした",
                     "親フォルダがないため、このフォルダを作成できません"}),
    CaseName);

}  // namespace
}  // namespace kob::test
