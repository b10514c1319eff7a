// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <QApplication>

#include <cstdio>

#include "ui/command_line.h"
#include "picture/kernel_sets.h"
#include "ui/kob_app.h"
#include "settings/profile_store.h"

int main(int argc, char* argv[]) {
  kob::HandleHelpAndVersion(argc, argv);  // returns only when the window is to start
  // The window has no run to end before it starts: it says why and runs the processor's best set.
  if (const kob::KernelChoice& kernels = kob::ChosenKernelSet(); !kernels.error.empty()) {
    std::fprintf(stderr, "kob: %s; running %s\n", kernels.error.c_str(),
                 kob::KernelSetName(kernels.set));
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KOB"));
  QApplication::setDesktopFileName(QStringLiteral("kob"));
  kob::CKobApp kob(kob::DefaultProfilePath());
  if (!kob.InitInstance()) return 0;
  return QApplication::exec();
}
