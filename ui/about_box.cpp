// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/about_box.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/app_icon.h"
#include "ui/control_factory.h"
#include "ui/fonts.h"
#include "ui/language.h"

namespace kob {

// Builds a fixed-size dialog from a control template. The font is set first because its base units
// turn the template's dialog units into pixels. The icon and OK button are then looked up by id
// among the created controls.
AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(TranslatedText("ﾊﾞｰｼﾞｮﾝ情報"));
  setFont(DialogFont());
  const DialogBaseUnits base = BaseUnitsOf(font());
  setFixedSize(DialogXToPixels(kAboutWidthDu, base), DialogYToPixels(kAboutHeightDu, base));
  CreateControls(kAboutTemplate, this, base);

  if (auto* icon = findChild<QLabel*>(QString::number(kAboutIconId))) {
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->resize(32, 32);
  }
  // The object name is the control's id; as default button it also answers Enter.
  if (auto* ok = findChild<QPushButton*>(QStringLiteral("1"))) {
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  }
}

}  // namespace kob
