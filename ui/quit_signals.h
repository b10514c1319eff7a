// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace kob {

// A logout (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C (SIGINT) closes the main window as its
// close box does, so the settings and the placement are saved once instead of being lost with the
// process. The handler only writes a byte into a pipe; the window closes in the event loop.
class QuitSignals final : public QObject {
 public:
  explicit QuitSignals(QWidget* mainWindow);
  ~QuitSignals() override;
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  void OnSignal();

  QWidget* mainWindow_;
  QSocketNotifier* notifier_ = nullptr;
};

// True while the main window closes because of one of those signals: nobody may be there to
// answer a message box any more, so messages go to the standard error stream instead.
bool ClosingBySignal();

}  // namespace kob
