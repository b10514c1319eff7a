// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/buffer_sets.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "settings/conversion_settings.h"

namespace kob {

namespace {

// Buffer sets that fit in half the machine's memory: two pixel areas of 3 bytes a pixel and the
// scaler's six planes of one byte, so 12 bytes a pixel.
int SetsThatFit(std::int32_t maxPixel) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 1;
  const double half = static_cast<double>(pages) * static_cast<double>(pageSize) / 2;
  const double perSet = static_cast<double>(maxPixel) * 12;
  return std::max(1, static_cast<int>(std::min(half / perSet, 1e6)));
}

std::vector<std::unique_ptr<WorkBuffers>> AllocateBuffers(int jobs, int pictures,
                                                          std::int32_t maxPixel) {
  std::vector<std::unique_ptr<WorkBuffers>> buffers;
  // Fewer threads when memory runs short; the names and bytes do not depend on their number.
  const int sets = std::min({jobs, pictures, SetsThatFit(maxPixel)});
  for (int i = 0; i < sets; ++i) {
    auto set = std::make_unique<WorkBuffers>();
    if (!set->Allocate(maxPixel)) break;
    buffers.push_back(std::move(set));
  }
  return buffers;
}

}  // namespace

int ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned int hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

std::vector<std::unique_ptr<WorkBuffers>> AllocateBufferSets(int jobs, int pictures,
                                                             std::int32_t maxPixel) {
  std::vector<std::unique_ptr<WorkBuffers>> buffers;
  for (const std::int32_t capacity : {maxPixel, kDefaultMaxPixel, kFallbackMaxPixel}) {
    if (buffers.empty()) buffers = AllocateBuffers(jobs, pictures, capacity);
  }
  return buffers;
}

}  // namespace kob
