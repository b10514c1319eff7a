// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <QApplication>

#include "ui/command_line.h"
#include "ui/kob_app.h"
#include "ui/settings/profile_store.h"

int main(int argc, char* argv[]) {
  kob::HandleHelpAndVersion(argc, argv);  // returns only when the window is to start
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KOB"));
  QApplication::setDesktopFileName(QStringLiteral("kob"));
  kob::CKobApp kob(kob::DefaultProfilePath());
  if (!kob.InitInstance()) return 0;
  return QApplication::exec();
}
