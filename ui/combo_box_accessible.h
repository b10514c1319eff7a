// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

namespace kob {

// Qt reads a drop-down's name on Linux as its current entry ("1.00", "75"), which tells a screen
// reader nothing about what the list is for. From this call on, a drop-down that has an
// accessible name is read by that name, its entry staying its value and becoming its text, and
// the object held in its property kLabelledByProperty labels it; one without a name keeps Qt's
// own reading. Installs itself once per process however often it is called.
void ReadDropDownsByTheirAccessibleName();

inline constexpr char kLabelledByProperty[] = "kobLabelledBy";

}  // namespace kob
