// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/cli/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// Starts a program as a child process with a home folder of its own and reports how it ended and
// what it wrote. RunProcess is RunProcessActing with an act that sends SIGINT. RunProcessActing
// sends the output streams to two files in home, spawns the child, may poll the first file through
// WaitForLines before calling act, then reaps the child, and only after that reads and removes the
// files. The file names are fixed, so two runs at once need different homes.
extern char** environ;

namespace kob::test {

namespace {

// A file that cannot be opened reads as empty text.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The inherited HOME and XDG_CONFIG_HOME are left out first, so that the child never sees two
// entries for one name.
std::vector<std::string> ChildEnvironment(const std::string& home) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (text.starts_with("HOME=") || text.starts_with("XDG_CONFIG_HOME=")) continue;
    variables.push_back(text);
  }
  variables.push_back("HOME=" + home);
  variables.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  return variables;
}

// The pointers lead into texts, which must outlive the result and stay unchanged. The null entry
// at the end is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Waits until the child's standard output holds lines lines, or the child has ended.
void WaitForLines(const std::string& outPath, pid_t pid, int lines) {
  for (;;) {
    const std::string out = ReadText(outPath);
    if (std::count(out.begin(), out.end(), '\n') >= lines) return;
    siginfo_t info{};
    // WNOWAIT leaves an ended child unreaped, so its id stays valid for act and for the waitpid in
    // RunProcessActing. With WNOHANG the call also returns 0 while the child still runs; si_pid is
    // then 0, hence the comparison.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& home, int interruptAfterLines) {
  return RunProcessActing(program, args, home, interruptAfterLines,
                          [](int pid) { kill(pid, SIGINT); });
}

ProcessResult RunProcessActing(const std::string& program, const std::vector<std::string>& args,
                               const std::string& home, int lines,
                               const std::function<void(int pid)>& act) {
  const std::string outPath = home + "/.stdout";
  const std::string errPath = home + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = ChildEnvironment(home);
  std::vector<char*> argPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(envp);

  ProcessResult result;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argPointers.data(),
                                  envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the message is built from that and not from
  // errno.
  if (spawned != 0) {
    result.err = std::string("cannot start ") + program + ": " + std::strerror(spawned);
    return result;
  }
  // A negative count, RunProcess's default, skips both the waiting and act; 0 calls act at once.
  if (lines >= 0) {
    WaitForLines(outPath, pid, lines);
    act(pid);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return result;
}

}  // namespace kob::test
