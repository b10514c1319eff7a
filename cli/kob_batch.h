// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

namespace kob {

inline constexpr int kExitAllWritten = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;  // a usage error, a missing input folder, an unreadable profile

// The whole of kob-batch: parses the command line, reads the profile (never writes it), converts
// every picture of the input folder and returns the exit status.
int RunKobBatch(int argc, const char* const* argv);

}  // namespace kob
