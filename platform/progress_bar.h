// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

namespace kob {

// Progress bar 1036 of the form, as the reduction and the run drive it.
class ProgressBar {
 public:
  virtual ~ProgressBar() = default;
  virtual void SetProgressRange(int maximum) = 0;  // the range becomes 0 .. maximum
  virtual void SetProgressPosition(int position) = 0;
};

}  // namespace kob
