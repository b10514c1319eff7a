// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QDialog>

namespace kob {

// Dialog template 100, "ﾊﾞｰｼﾞｮﾝ情報": the icon, the product line, "ver.0.1", a notice and OK.
class AboutBox final : public QDialog {
 public:
  explicit AboutBox(QWidget* parent);
};

}  // namespace kob
