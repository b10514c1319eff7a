// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kob {

// Standard output for the "SOURCE -> OUTPUT" lines, standard error for the system's messages and,
// when it is a terminal, a progress bar on its last line that the other texts never break into.
// Every line and message is shown as EscapeControlCharacters gives it, so that each stays one line.
class Console {
 public:
  Console(std::FILE* out, std::FILE* err, bool progressBar);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void PrintLine(const std::string& text);
  void PrintMessage(const std::string& text);
  // done of total pictures; drawn only when the bar is on and the figure changed.
  void SetProgress(int done, int total);
  void EndProgress();  // removes the bar

  bool progressBar() const { return progressBar_; }

 private:
  void ClearBar();
  void DrawBar();

  std::FILE* out_;
  std::FILE* err_;
  bool progressBar_;
  bool outIsTerminal_;  // the lines then share the terminal with the bar
  bool barShown_ = false;
  int done_ = -1;
  int total_ = 0;
};

// text with its control characters (C0, DEL and the C1 range U+0080 to U+009F) and every byte
// that is not part of a well-formed UTF-8 character written as C escapes, as `ls -b` shows
// names: "\n", "\t", "\r", else "\xHH" for each byte; a backslash is doubled, so that the
// escapes can be told from the name. Every other character is kept: a name that needs no escape
// is shown as it is.
std::string EscapeControlCharacters(std::string_view text);

// Whether kob-batch should draw its bar: standard error is a terminal that is not TERM=dumb, and
// --quiet was not given.
bool WantsProgressBar(bool quiet);

}  // namespace kob
