// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace kob::test {

// A desktop of the test's own, as a screen reader's user has one: an X server (Xvfb), a private
// D-Bus session and the accessibility bus of at-spi2-core on it. Started at construction, ended
// at destruction; the variables that lead Qt and a reader to it are set in this process, so that
// a QApplication made afterwards joins it.
class DesktopSession {
 public:
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  bool ok() const { return failure_.empty(); }
  // Why the session could not start, for a test that is then skipped.
  const std::string& failure() const { return failure_; }

 private:
  bool StartX();
  bool StartBus();
  bool StartAccessibilityBus();

  std::vector<std::unique_ptr<QProcess>> processes_;  // ended in the reverse order
  std::string failure_;
};

}  // namespace kob::test
