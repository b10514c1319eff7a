// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QIcon>

namespace kob {

// The application icon (a camera card), from the PNG sizes built into the program.
QIcon AppIcon();

}  // namespace kob
