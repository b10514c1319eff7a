// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/exiftool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace kob::test {

namespace {

// Runs exiftool on a file and turns its printed lines into a map of tags and a list of warnings.
// The command goes through a shell, so the path is wrapped in single quotes, each quote inside it
// closing, escaping and reopening them: it's becomes 'it'\''s'. Trouble running the tool is
// recorded as a non-fatal test failure, and the caller still gets a reading, possibly empty.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  const std::size_t end = text.find_last_not_of(' ');
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

}  // namespace

bool ExiftoolReading::HasGroup(const std::string& group) const {
  // The colon is part of the comparison, so XMP does not match a tag of XMP-photoshop.
  for (const auto& [tag, value] : tags) {
    if (tag.compare(0, group.size() + 1, group + ":") == 0) return true;
  }
  return false;
}

ExiftoolReading ReadWithExiftool(const std::string& path) {
  ExiftoolReading reading;
  // -a: duplicates too; -G1 -s: "[Group] Name : value"; -n: numbers as stored.
  const std::string command =
      "exiftool -a -G1 -s -n -all -validate -warning -- " + Quoted(path) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run exiftool";
    return reading;
  }
  std::string output;
  char buffer[4096];
  // Reads to the end of the output before pclose, which waits for the command to finish.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << "exiftool (libimage-exiftool-perl) failed:\n" << output;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t close = line.find(']');
    // Takes the first colon after the group, so later ones stay in the value, as in a date.
    const std::size_t colon = line.find(':', close == std::string::npos ? 0 : close);
    if (line.empty() || line[0] != '[' || close == std::string::npos ||
        colon == std::string::npos) {
      continue;
    }
    const std::string group = line.substr(1, close - 1);
    const std::string name = Trimmed(line.substr(close + 1, colon - close - 1));
    const std::string value = Trimmed(line.substr(colon + 1));
    // A repeated tag keeps its last value here, while warnings collects every one.
    reading.tags[group + ":" + name] = value;
    if (name == "Warning") reading.warnings.push_back(value);
  }
  return reading;
}

}  // namespace kob::test
