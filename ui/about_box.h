// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QDialog>

namespace kob {

// Dialog template 100, "ﾊﾞｰｼﾞｮﾝ情報": the icon, the product line, the program's version (the one
// the caption shows), the platform line and OK, in the window's language.
class AboutBox final : public QDialog {
 public:
  explicit AboutBox(QWidget* parent);
};

}  // namespace kob
