// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "settings/profile_text.h"

namespace kob {

namespace {

// A byte-order mark is skipped at the start of any line: files joined with cat carry one before
// the second file's first section, which is still that section.
constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The range [begin, end) of text without the blanks at either end.
void TrimBlanks(std::string_view text, std::size_t& begin, std::size_t& end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The profile functions remove one pair of single or double quotes around a value.
bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

// A text that a plain entry would not give back (blanks at an end are dropped at reading, quotes
// around it removed) is written in double quotes, which the reading removes again.
std::string EntryText(std::string_view text) {
  const bool plain = text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back()) &&
                                      !IsQuoted(text));
  if (plain) return std::string(text);
  std::string quoted = "\"";
  quoted.append(text).append("\"");
  return quoted;
}

}  // namespace

ProfileText::ProfileText(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = start;
    while (stop < text.size() && text[stop] != '\n' && text[stop] != '\r') ++stop;
    End end = End::None;
    std::size_t next = stop;
    if (stop < text.size()) {
      if (text[stop] == '\n') {
        end = End::Lf;
      } else if (stop + 1 < text.size() && text[stop + 1] == '\n') {
        end = End::CrLf;
        ++next;
      } else {
        end = End::Cr;
      }
      ++next;
    }
    lines_.push_back(ParseLine(std::string(text.substr(start, stop - start)), end));
    start = next;
  }
}

// Reads a line as the profile functions do: a comment starts with ';' or '#' after any blanks,
// a section needs its closing ']', a key needs '=' with a name before it; anything else is kept
// and never read.
ProfileText::Line ProfileText::ParseLine(std::string text, End end) {
  Line line;
  line.end = end;
  const std::string_view view = text;
  std::size_t start = view.starts_with(kUtf8Signature) ? kUtf8Signature.size() : 0;
  while (start < view.size() && IsBlank(view[start])) ++start;
  if (start == view.size()) {
    line.kind = Kind::Blank;
  } else if (view[start] == ';' || view[start] == '#') {
    line.kind = Kind::Comment;
  } else if (view[start] == '[') {
    const std::size_t close = view.find(']', start);
    if (close != std::string_view::npos) {
      std::size_t begin = start + 1;
      std::size_t stop = close;
      TrimBlanks(view, begin, stop);
      line.kind = Kind::Section;
      line.nameBegin = static_cast<std::uint32_t>(begin);
      line.nameEnd = static_cast<std::uint32_t>(stop);
    }
  } else if (const std::size_t equals = view.find('=', start);
             equals != std::string_view::npos && equals > start) {
    std::size_t nameBegin = start;
    std::size_t nameEnd = equals;
    TrimBlanks(view, nameBegin, nameEnd);
    std::size_t valueBegin = equals + 1;
    std::size_t valueEnd = view.size();
    TrimBlanks(view, valueBegin, valueEnd);
    line.kind = Kind::Key;
    line.nameBegin = static_cast<std::uint32_t>(nameBegin);
    line.nameEnd = static_cast<std::uint32_t>(nameEnd);
    line.valueBegin = static_cast<std::uint32_t>(valueBegin);
    line.valueEnd = static_cast<std::uint32_t>(valueEnd);
  }
  line.text = std::move(text);
  return line;
}

std::string_view ProfileText::Name(const Line& line) {
  return std::string_view(line.text).substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

std::string ProfileText::ValueOf(const Line& line) {
  std::string_view value =
      std::string_view(line.text).substr(line.valueBegin, line.valueEnd - line.valueBegin);
  if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::optional<std::size_t> ProfileText::FindSection(std::string_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::Section && SameName(Name(lines_[i]), name)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> ProfileText::FindKey(std::size_t header, std::string_view key) const {
  for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
    if (lines_[i].kind == Kind::Key && SameName(Name(lines_[i]), key)) return i;
  }
  return std::nullopt;
}

// The section's last line that is neither blank nor a comment (or its header): a new key goes
// after it, so that the blank lines and comments in front of the next section stay with it.
std::size_t ProfileText::LastEntryOfSection(std::size_t header) const {
  std::size_t last = header;
  for (std::size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
    if (lines_[i].kind == Kind::Key || lines_[i].kind == Kind::Other) last = i;
  }
  return last;
}

// New lines end as the file's first line does (a file kept with Windows line ends keeps them),
// but never with a lone "\r": a line of the file that starts with "\n" (a blank one) would join
// it to "\r\n" and vanish at the next reading.
ProfileText::End ProfileText::NewLineEnd() const {
  for (const Line& line : lines_) {
    if (line.end != End::None) return line.end == End::CrLf ? End::CrLf : End::Lf;
  }
  return End::Lf;
}

void ProfileText::InsertLine(std::size_t position, std::string text) {
  const End end = NewLineEnd();
  if (position > 0 && lines_[position - 1].end == End::None) lines_[position - 1].end = end;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position),
                ParseLine(std::move(text), end));
}

std::optional<std::string> ProfileText::Value(std::string_view section,
                                              std::string_view key) const {
  const std::optional<std::size_t> header = FindSection(section);
  if (!header) return std::nullopt;
  const std::optional<std::size_t> entry = FindKey(*header, key);
  if (!entry) return std::nullopt;
  return ValueOf(lines_[*entry]);
}

bool ProfileText::SetValue(std::string_view section, std::string_view key,
                           std::string_view text) {
  // A line break would end the value and start a line of its own, which the next load would read
  // as another key.
  if (text.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos) return false;
  std::optional<std::size_t> header = FindSection(section);
  if (!header) {
    // A blank line between the sections, unless the last line ends with a lone "\r" that its
    // "\n" would join.
    if (!lines_.empty() && lines_.back().kind != Kind::Blank && lines_.back().end != End::Cr) {
      InsertLine(lines_.size(), "");
    }
    std::string sectionLine = "[";
    sectionLine.append(section).append("]");
    InsertLine(lines_.size(), std::move(sectionLine));
    header = lines_.size() - 1;
  }
  if (const std::optional<std::size_t> entry = FindKey(*header, key)) {
    Line& line = lines_[*entry];
    // An entry that already gives the text keeps its spelling (its quotes and blanks).
    if (ValueOf(line) == text) return true;
    std::string changed = line.text;
    changed.replace(line.valueBegin, line.valueEnd - line.valueBegin, EntryText(text));
    line = ParseLine(std::move(changed), line.end);
    return true;
  }
  InsertLine(LastEntryOfSection(*header) + 1, std::string(key) + "=" + EntryText(text));
  return true;
}

std::string ProfileText::Serialise() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    switch (line.end) {
      case End::None:
        break;
      case End::Lf:
        text += '\n';
        break;
      case End::CrLf:
        text += "\r\n";
        break;
      case End::Cr:
        text += '\r';
        break;
    }
  }
  return text;
}

}  // namespace kob
