// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstddef>
#include <string_view>

namespace kob {

// The length of the well-formed UTF-8 character that starts at text[i]: 1 for an ASCII byte, 2 to
// 4 for a character above it, 0 where the bytes there are none (a Latin-1 name, a character cut
// short, an overlong form, a surrogate, anything above U+10FFFF). i must be inside text.
std::size_t Utf8CharacterLength(std::string_view text, std::size_t i);

}  // namespace kob
