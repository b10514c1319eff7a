// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstddef>
#include <cstdint>

namespace kob {

// AdjustSaturation on count consecutive triples (c1, c2, c3) in place, with the same double
// operations in the same order, several pixels at a time: the result is bit for bit that of
// AdjustSaturation on each triple.
void AdjustSaturationRun(std::uint8_t* triples, std::size_t count, double s);

}  // namespace kob
