// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/fonts.h"

#include <QFontInfo>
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
  // The height is the font's em in pixels: the platform's Gothic has no room above or below its
  // em, the IPA fonts have some, and the form must keep its proportions (it fills the default
  // window of 567 x 440 as it always did).
  return DialogBaseUnits{(letters / 26 + 1) / 2, QFontInfo(font).pixelSize()};
}

}  // namespace kob
