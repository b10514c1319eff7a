// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QPushButton>

namespace kob {

// One of the four option buttons ("γ補正 (ＲＧＢ)", "彩度", "画質", "ｻｲｽﾞ変更"): checked while its
// option is on, so that a screen reader says whether it is, yet drawn as the plain push button it
// has always been, whose option shows only in whether its lists are enabled.
class OptionButton final : public QPushButton {
 public:
  explicit OptionButton(QWidget* parent);

 protected:
  void initStyleOption(QStyleOptionButton* option) const override;
};

// The buttons of the four options, in template order.
bool IsOptionButton(int id);

}  // namespace kob
