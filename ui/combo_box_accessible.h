// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

namespace kob {

// Qt reads a drop-down's name on Linux as its current entry ("1.00", "75"), which tells a screen
// reader nothing about what the list is for. From this call on, a drop-down that has an
// accessible name is read by that name, its entry staying its value; one without keeps Qt's own
// reading. Installs itself once per process however often it is called.
void ReadDropDownsByTheirAccessibleName();

}  // namespace kob
