// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kob::test {

// What exiftool (Debian's libimage-exiftool-perl) reads in a file with -validate -warning: every
// tag as "Group:Name" (family 1 groups, numbers as numbers) and its value, and the lines of its
// validation warnings. A test fails when exiftool cannot be run.
struct ExiftoolReading {
  std::map<std::string, std::string> tags;  // read with [], a missing tag reads ""
  std::vector<std::string> warnings;
  bool Has(const std::string& tag) const { return tags.contains(tag); }
  // Whether any tag's group is group ("GPS", "XMP-photoshop", ...).
  bool HasGroup(const std::string& group) const;
};

ExiftoolReading ReadWithExiftool(const std::string& path);

}  // namespace kob::test
