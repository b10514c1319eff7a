// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "cli/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/utf8.h"

namespace kob {

namespace {

// Prints text as escaped single lines, results to one stream and messages to another, and keeps an
// optional progress bar on the message stream. Where the bar may share the terminal, a print takes
// it off, writes its text and draws it again from the stored figures, so these figures must
// outlive each erase. Ending the progress drops them, and later prints then bring no bar back.
void AppendHexEscape(std::string& shown, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  shown += "\\x";
  shown += kDigits[byte >> 4];
  shown += kDigits[byte & 0x0F];
}

// The second byte of a two-byte UTF-8 character from U+0080 to U+009F (after 0xC2).
bool IsC1SecondByte(unsigned char byte) { return (byte & 0xE0) == 0x80; }

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  // A stream that is no terminal, or a terminal that reports zero columns, counts as 80 wide.
  if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHexEscape(shown, byte);
    } else if (byte < 0x80) {
      shown += text[i];
    } else if (const std::size_t length = Utf8CharacterLength(text, i); length == 0) {
      AppendHexEscape(shown, byte);  // a byte of no character: the terminal would garble it
    } else if (byte == 0xC2 && IsC1SecondByte(static_cast<unsigned char>(text[i + 1]))) {
      // U+0085, stored as C2 85, comes out as \xC2\x85; the ++i takes the second byte here so that
      // the loop does not meet it again.
      AppendHexEscape(shown, byte);
      AppendHexEscape(shown, static_cast<unsigned char>(text[++i]));
    } else {
      shown.append(text.substr(i, length));
      // The loop's own ++i adds the last step: a character of three bytes moves i by two here.
      i += length - 1;
    }
  }
  return shown;
}

Console::Console(std::FILE* out, std::FILE* err, bool progressBar)
    : out_(out), err_(err), progressBar_(progressBar), outIsTerminal_(isatty(fileno(out)) == 1) {}

Console::~Console() { EndProgress(); }

void Console::PrintLine(const std::string& text) {
  const std::string line = EscapeControlCharacters(text);
  // With the lines going to a file or pipe, the bar is not in their way and stays as drawn.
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
  const std::string shown = EscapeControlCharacters(text);
  ClearBar();
  // Lines still buffered in out_ go first, so that on a shared terminal the message comes after
  // them.
  std::fflush(out_);
  std::fputs(shown.c_str(), err_);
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
  // A negative count keeps DrawBar from drawing until SetProgress gives a new figure.
  done_ = -1;
}

void Console::ClearBar() {
  if (!barShown_) return;
  // Back to the first column, then erase to the end of the line; the next text starts where the
  // bar stood.
  std::fputs("\r\033[K", err_);
  barShown_ = false;
}

void Console::DrawBar() {
  // The test of total_ also keeps the division below from dividing by zero.
  if (!progressBar_ || done_ < 0 || total_ <= 0) return;
  std::string counts(1, ' ');
  counts += std::to_string(done_);
  counts += '/';
  counts += std::to_string(total_);
  // Two brackets and one spare column make the 3. With 40 columns and " 5/20" the width is 40 - 5
  // - 3 = 32; with 80 columns it would be 72 and is held to 60.
  const int width = std::clamp(TerminalColumns(err_) - static_cast<int>(counts.size()) - 3, 10, 60);
  // Multiplied in 64 bits before dividing: 32 * 5 / 20 fills 8 cells. done_ must not exceed
  // total_, or width - filled turns negative and its cast to size_t becomes huge.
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

bool WantsProgressBar(bool quiet) {
  // A dumb terminal (an editor's shell buffer, a build log) cannot go back over a line: every
  // redraw of the bar would stay as a line of its own.
  const char* terminal = std::getenv("TERM");
  // An unset TERM does not count as dumb.
  const bool dumb = terminal != nullptr && std::strcmp(terminal, "dumb") == 0;
  return !quiet && !dumb && isatty(STDERR_FILENO) == 1;
}

}  // namespace kob
