#include "cli/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace kob {

namespace {

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

Console::Console(std::FILE* out, std::FILE* err, bool progressBar)
    : out_(out), err_(err), progressBar_(progressBar), outIsTerminal_(isatty(fileno(out)) == 1) {}

Console::~Console() { EndProgress(); }

void Console::PrintLine(const std::string& line) {
  if (!outIsTerminal_) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    return;
  }
  ClearBar();
  std::fputs(line.c_str(), out_);
  std::fputc('\n', out_);
  // The line must be out before the bar comes back.
  if (progressBar_) std::fflush(out_);
  DrawBar();
}

void Console::PrintMessage(const std::string& text) {
  ClearBar();
  std::fflush(out_);
  std::fputs(text.c_str(), err_);
  std::fputc('\n', err_);
  std::fflush(err_);
  DrawBar();
}

void Console::SetProgress(int done, int total) {
  if (!progressBar_ || (done == done_ && total == total_)) return;
  done_ = done;
  total_ = total;
  DrawBar();
}

void Console::EndProgress() {
  ClearBar();
  done_ = -1;
}

void Console::ClearBar() {
  if (!barShown_) return;
  std::fputs("\r\033[K", err_);
  barShown_ = false;
}

void Console::DrawBar() {
  if (!progressBar_ || done_ < 0 || total_ <= 0) return;
  std::string counts(1, ' ');
  counts += std::to_string(done_);
  counts += '/';
  counts += std::to_string(total_);
  const int width = std::clamp(TerminalColumns(err_) - static_cast<int>(counts.size()) - 3, 10, 60);
  const int filled = static_cast<int>(static_cast<long long>(width) * done_ / total_);
  std::string bar = "\r[";
  bar.append(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(width - filled), '-');
  bar += ']';
  bar += counts;
  bar += "\033[K";
  std::fputs(bar.c_str(), err_);
  std::fflush(err_);
  barShown_ = true;
}

bool WantsProgressBar(bool quiet) { return !quiet && isatty(STDERR_FILENO) == 1; }

}  // namespace kob
