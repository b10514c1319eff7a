// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "batch/conversion.h"

namespace kob {

// The processors this process may run on (its affinity), at least 1: the number of pictures a
// run converts at once unless told otherwise.
int ProcessorCount();

// One buffer set for each of jobs pictures at once, no more than pictures and no more than fit
// in half the machine's memory; fewer when the memory runs short (the names and bytes do not
// depend on their number). A maxPixel the machine cannot give falls back to the default
// capacity, and that to the first cameras' one, as the window's own buffers do. Empty when not
// even one set can be had.
std::vector<std::unique_ptr<WorkBuffers>> AllocateBufferSets(int jobs, int pictures,
                                                             std::int32_t maxPixel);

}  // namespace kob
