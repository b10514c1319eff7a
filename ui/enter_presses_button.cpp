// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/enter_presses_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>
#include <QWidget>

namespace kob {

namespace {

class EnterPressesButton final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!enter || !plain || button == nullptr || !button->isEnabled()) return false;
    // A held key presses once: "変換開始" becomes "中断" under it and must not be pressed again.
    if (!key->isAutoRepeat()) button->click();
    return true;
  }
};

}  // namespace

void PressFocusedButtonsOnEnter(QWidget* form) {
  auto* filter = new EnterPressesButton(form);
  for (QPushButton* button : form->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
    button->installEventFilter(filter);
  }
}

}  // namespace kob
