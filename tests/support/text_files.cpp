// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/text_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kob::test {

// Writes and reads whole files in binary mode, so bytes pass unchanged; a failed write fails the
// test, while an unreadable file just reads as an empty string.
void WriteText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  EXPECT_TRUE(out.good()) << path;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace kob::test
