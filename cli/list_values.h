// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kob {

// A command-line value names a list entry when it equals the entry as a number: "1.2" is "1.20",
// "075" is "75". Plain decimals only; anything else names no entry.
std::optional<int> FindNumberInList(std::span<const std::string_view> list, std::string_view text);

// "320x240" (or "320X240") names the size list entry whose width and height it equals.
std::optional<int> FindSizeInList(std::span<const std::string_view> list, std::string_view text);

// The entries joined for a usage error: "1.80, 1.75, ..., 0.70".
std::string JoinList(std::span<const std::string_view> list);

}  // namespace kob
