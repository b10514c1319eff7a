// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string_view>

namespace kob {

// Byte order after turning A to Z into a to z; the sign of the result as strcmp gives it.
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b);

// Equality without regard to letter case. Names are UTF-8 here; letters outside A to Z compare
// exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kob
