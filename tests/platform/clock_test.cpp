// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace kob {
namespace {

// The tests run with TZ=Asia/Tokyo, nine hours ahead of UTC without summer time.
TEST(ClockTest, ConvertsToLocalTime) {
  struct Case {
    std::int64_t seconds;
    LocalDateTime local;
  };
  const Case cases[] = {
      {0, {1970, 1, 1, 9, 0, 0}},
      {1046822822, {2003, 3, 5, 9, 7, 2}},
      {946652399, {1999, 12, 31, 23, 59, 59}},
      {4102412400, {2100, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const LocalDateTime local = ToLocalDateTime(c.seconds);
    EXPECT_EQ(local.year, c.local.year) << c.seconds;
    EXPECT_EQ(local.month, c.local.month) << c.seconds;
    EXPECT_EQ(local.day, c.local.day) << c.seconds;
    EXPECT_EQ(local.hour, c.local.hour) << c.seconds;
    EXPECT_EQ(local.minute, c.local.minute) << c.seconds;
    EXPECT_EQ(local.second, c.local.second) << c.seconds;
  }
}

TEST(ClockTest, SystemClockGivesTheCurrentTime) {
  SystemClock clock;
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t now = clock.NowSeconds();
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 1);
  clock.Pause(0);
  clock.Pause(-5);  // a negative pause returns at once
}

}  // namespace
}  // namespace kob
