// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/delete_confirm_dialog.h"

#include <algorithm>

#include <QAbstractButton>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "ui/control_factory.h"
#include "ui/enter_presses_button.h"
#include "ui/fonts.h"
#include "ui/language.h"

namespace kob {

namespace {

constexpr int kUnshownLineDu = 12;  // the extra line that names a picture the preview does not show
constexpr int kIconMarginDu = 6;    // left of the question's icon, and between it and the text

}  // namespace

DeleteConfirmDialog::DeleteConfirmDialog(QWidget* parent, const QString& unshownPicture)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(TranslatedText("確認"));
  setFont(DialogFont());
  const DialogBaseUnits base = BaseUnitsOf(font());
  const int extraHeight = unshownPicture.isEmpty() ? 0 : kUnshownLineDu;
  setFixedSize(DialogXToPixels(kConfirmWidthDu, base),
               DialogYToPixels(kConfirmHeightDu + extraHeight, base));
  CreateControls(kConfirmTemplate, this, base);

  yes_ = findChild<QPushButton*>(QStringLiteral("1"));
  no_ = findChild<QPushButton*>(QStringLiteral("2"));
  if (!unshownPicture.isEmpty()) {
    const int shift = DialogYToPixels(extraHeight, base);
    for (QPushButton* button : {yes_, no_}) button->move(button->x(), button->y() + shift);
    unshown_ = new QLabel(this);
    const QRect line(DialogXToPixels(9, base), DialogYToPixels(21, base),
                     DialogXToPixels(88, base), DialogYToPixels(10, base));
    unshown_->setGeometry(line);
    // The file's own name is what the list shows; the whole path is kept in the tool tip.
    const QString name = QFileInfo(unshownPicture).fileName();
    unshown_->setText(QFontMetrics(unshown_->font()).elidedText(name, Qt::ElideMiddle, line.width()));
    unshown_->setToolTip(unshownPicture);
  }
  AddQuestionIcon();
  for (QPushButton* button : {yes_, no_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // Enter presses the focused button, "いいえ(&N)" as the question opens: it deletes only after
  // the user has moved to "はい(&Y)".
  PressFocusedButtonsOnEnter(this);
  connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
  connect(no_, &QPushButton::clicked, this, &QDialog::reject);
  no_->setFocus();
}

// The platform's question icon left of the template's controls, which move right to make room.
void DeleteConfirmDialog::AddQuestionIcon() {
  const DialogBaseUnits base = BaseUnitsOf(font());
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  const int margin = DialogXToPixels(kIconMarginDu, base);
  const int shift = size + margin;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->move(child->x() + shift, child->y());
  }
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size));
  icon->setGeometry(margin, DialogYToPixels(9, base), size, size);
  setFixedSize(width() + shift, std::max(height(), icon->geometry().bottom() + margin));
}

bool DeleteConfirmDialog::Ask() { return exec() == QDialog::Accepted; }

void DeleteConfirmDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt draws a focus frame only after a focus change by the keyboard; a dialog opened by a click
  // on the preview would show none, and nobody could see that "いいえ(&N)" is what Space answers.
  setAttribute(Qt::WA_KeyboardFocusChange);
}

void DeleteConfirmDialog::keyPressEvent(QKeyEvent* event) {
  // A letter reaches the dialog when the focused button leaves it: with no edit field to type
  // into, a button's mnemonic letter alone presses it.
  const bool plain = (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
  if (plain && qobject_cast<QAbstractButton*>(focusWidget()) != nullptr) {
    for (QPushButton* button : {yes_, no_}) {
      const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
      if (!mnemonic.isEmpty() && mnemonic[0].key() == event->key()) {
        button->click();
        return;
      }
    }
  }
  QDialog::keyPressEvent(event);
}

}  // namespace kob
