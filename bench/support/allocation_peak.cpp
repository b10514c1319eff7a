// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// Replaces the global operator new and delete of the program that links this file: every C++
// allocation counts towards the bytes held, and the most held at once is kept.
#include "bench/support/allocation_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gHeld{0};
std::atomic<std::size_t> gPeak{0};

}  // namespace

namespace kob::bench {

std::size_t StartAllocationPeak() {
  const std::size_t held = gHeld;
  gPeak = held;
  return held;
}

std::size_t AllocationPeak() { return gPeak; }

}  // namespace kob::bench

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const std::size_t held = gHeld += malloc_usable_size(block);
  for (std::size_t peak = gPeak; held > peak && !gPeak.compare_exchange_weak(peak, held);) {
  }
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  gHeld -= malloc_usable_size(block);
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
void operator delete[](void* block, std::size_t) noexcept { operator delete(block); }
