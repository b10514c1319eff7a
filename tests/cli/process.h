// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kob::test {

struct ProcessResult {
  int exitStatus = -1;  // -1 when it did not end normally
  int signal = 0;       // the signal that ended it, if one did
  std::string out;      // what it wrote to standard output
  std::string err;      // and to standard error
};

// Runs program with args, standard input from /dev/null, with HOME and XDG_CONFIG_HOME set to
// home and home/.config, so that it can never read or write the user's own profile. With
// interruptAfterLines given, it gets SIGINT, as from Ctrl+C, as soon as it has written that many
// lines to standard output.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& home, int interruptAfterLines = -1);

// Runs program as RunProcess does and calls act with its process id, while it runs, as soon as it
// has written lines lines to standard output (or once it has ended, if it never does).
ProcessResult RunProcessActing(const std::string& program, const std::vector<std::string>& args,
                               const std::string& home, int lines,
                               const std::function<void(int pid)>& act);

}  // namespace kob::test
