// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kob {

// The text of a profile kept as the file's own lines, each byte for byte with its own line end.
// Values are found as the Windows profile functions find them: sections and keys without regard
// to letter case, only the first section of a name and the first entry of a key in it, blanks
// around a value dropped and one pair of quotes around it removed. A write changes the value part
// of that entry's own line, or adds a line at the end of the section (or a section at the end of
// the file): every other line stays exactly where and as it was.
class ProfileText {
 public:
  explicit ProfileText(std::string_view text = {});

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  // False, and nothing changed, for a text that a line cannot hold (a line break or a NUL).
  bool SetValue(std::string_view section, std::string_view key, std::string_view text);
  std::string Serialise() const;

 private:
  enum class Kind : std::uint8_t { Blank, Comment, Section, Key, Other };
  enum class End : std::uint8_t { None, Lf, CrLf, Cr };
  struct Line {
    std::string text;  // without its end
    End end = End::None;
    Kind kind = Kind::Other;
    // The section's or key's name, and a key's value without the blanks around it, in text.
    std::uint32_t nameBegin = 0;
    std::uint32_t nameEnd = 0;
    std::uint32_t valueBegin = 0;
    std::uint32_t valueEnd = 0;
  };

  static Line ParseLine(std::string text, End end);
  static std::string_view Name(const Line& line);
  static std::string ValueOf(const Line& line);
  std::optional<std::size_t> FindSection(std::string_view name) const;
  std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;
  std::size_t LastEntryOfSection(std::size_t header) const;
  void InsertLine(std::size_t position, std::string text);
  End NewLineEnd() const;

  std::vector<Line> lines_;
};

}  // namespace kob
