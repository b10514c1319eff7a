// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kob::test {

// A file's last-write time in whole seconds; setting it fails the test when it cannot be set.
void SetLastWrite(const std::string& path, std::int64_t seconds);
std::int64_t LastWriteSeconds(const std::string& path);  // -1 when the file is missing
// The names in folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// The text of the first comment segment of a JPEG file; nullopt without one.
std::optional<std::string> JpegComment(const std::vector<std::uint8_t>& bytes);
// The width and height in the first start-of-frame segment.
std::optional<std::pair<int, int>> JpegSize(const std::vector<std::uint8_t>& bytes);

}  // namespace kob::test
