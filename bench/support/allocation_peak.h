// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstddef>

namespace kob::bench {

// The bytes held through operator new, counted by the replacement operators of
// allocation_peak.cpp, which a benchmark links to measure what its work holds at most.
// Starts a measurement: the peak is set to what is held now, which is returned.
std::size_t StartAllocationPeak();
// The most held at once since the start.
std::size_t AllocationPeak();

}  // namespace kob::bench
