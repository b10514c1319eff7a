#include <QApplication>

#include "ui/kob_app.h"
#include "ui/settings/profile_store.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KOB"));
  QApplication::setDesktopFileName(QStringLiteral("kob"));
  kob::CKobApp kob(kob::DefaultProfilePath());
  if (!kob.InitInstance()) return 0;
  return QApplication::exec();
}
