// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>

namespace kob {

// A local calendar time, as a file time is shown and named.
struct LocalDateTime {
  int year = 0;   // full year, e.g. 1997
  int month = 0;  // 1 to 12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The clock and the pause of the run. Tests drive their own.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowSeconds() const = 0;  // whole seconds since 1 January 1970 UTC
  virtual void Pause(int milliseconds) = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t NowSeconds() const override;
  void Pause(int milliseconds) override;
};

// seconds since 1 January 1970 UTC in the local time zone.
LocalDateTime ToLocalDateTime(std::int64_t seconds);

}  // namespace kob
