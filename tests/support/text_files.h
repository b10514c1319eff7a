// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

namespace kob::test {

// A file's bytes as a text, for the tests of the profile, whose files are texts.
void WriteText(const std::string& path, const std::string& bytes);  // a test failure if it fails
std::string ReadText(const std::string& path);  // empty when the file cannot be read

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace kob::test
