// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/app_icon.h"

#include <QString>
#include <QtGlobal>

// The resources live in a static library: nothing would pull them into the program unless asked.
static void InitResources() { Q_INIT_RESOURCE(kob); }

namespace kob {

QIcon AppIcon() {
  static const bool initialised = (InitResources(), true);
  (void)initialised;
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/kob/icons/%1x%1/kob.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace kob
