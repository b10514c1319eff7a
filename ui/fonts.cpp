#include "ui/fonts.h"

#include <QFontMetrics>
#include <QString>

namespace kob {

namespace {

QFont GothicFont(const char* family, bool fixedPitch) {
  QFont font(QString::fromLatin1(family), 9);
  font.setStyleHint(fixedPitch ? QFont::Monospace : QFont::SansSerif);
  font.setFixedPitch(fixedPitch);
  return font;
}

}  // namespace

QFont FormFont() { return GothicFont("IPAGothic", true); }

QFont DialogFont() { return GothicFont("IPAPGothic", false); }

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // (sum / 26 + 1) / 2: the average over 52 letters, rounded half up, as the platform does.
  return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

}  // namespace kob
