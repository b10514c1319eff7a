// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QStringList>

namespace kob {

// Whether arguments (the program's name first) ask for the help or the version. Qt's own
// single-dash options (-reverse, -stylesheet) are words, not letters that would read as -v or -h.
bool AsksForHelpOrVersion(const QStringList& arguments);

// kob's own command line, read before the window exists: --help (-h, --help-all) and
// --version (-v) print their text in the user's language to standard output and end the
// program with status 0, as a desktop program's do, without needing a display. Returns for
// every other command line: the window starts, and any other argument is ignored.
void HandleHelpAndVersion(int argc, char* argv[]);

}  // namespace kob
