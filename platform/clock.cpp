// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace kob {

std::int64_t SystemClock::NowSeconds() const {
  return static_cast<std::int64_t>(std::time(nullptr));
}

void SystemClock::Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

LocalDateTime ToLocalDateTime(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A time whose year does not fit the calendar gives the all-zero date rather than garbage.
  if (localtime_r(&time, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace kob
