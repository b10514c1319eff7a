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

// For a run whose progress nobody shows: the steps of one reduction in a batch, a test, a fuzzer.
class NoProgress final : public ProgressBar {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
};

}  // namespace kob
