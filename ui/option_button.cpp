// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/option_button.h"

#include <QStyleOptionButton>

#include "platform/control_id.h"

namespace kob {

OptionButton::OptionButton(QWidget* parent) : QPushButton(parent) {
  setCheckable(true);
}

void OptionButton::initStyleOption(QStyleOptionButton* option) const {
  QPushButton::initStyleOption(option);
  option->state &= ~QStyle::State_On;
  // Sunken only while the mouse or the space bar holds it down, as a plain button.
  if (!isDown()) option->state &= ~QStyle::State_Sunken;
}

bool IsOptionButton(int id) {
  for (const ControlId option : {ControlId::GammaButton, ControlId::SaturationButton,
                                 ControlId::QualityButton, ControlId::ResizeButton}) {
    if (id == ToInt(option)) return true;
  }
  return false;
}

}  // namespace kob
