#include "ui/app_icon.h"

#include <QString>

namespace kob {

QIcon AppIcon() {
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/kob/icons/%1x%1/kob.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace kob
