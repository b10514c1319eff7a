#pragma once

#include <cstdio>
#include <string>

namespace kob {

// Standard output for the "SOURCE -> OUTPUT" lines, standard error for the system's messages and,
// when it is a terminal, a progress bar on its last line that the other texts never break into.
class Console {
 public:
  Console(std::FILE* out, std::FILE* err, bool progressBar);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void PrintLine(const std::string& line);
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

// Whether kob-batch should draw its bar: standard error is a terminal and --quiet was not given.
bool WantsProgressBar(bool quiet);

}  // namespace kob
