// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QMainWindow>

#include "settings/conversion_settings.h"

namespace kob {

class CKobView;

// The caption, exactly as the program has always shown it, with the project's version.
inline constexpr char kMainFrameCaption[] =
    " ZAV  -  JPEG to JPEG Converter for LT-415/HQ-20     ver." KOB_VERSION;

// The main window: no menu bar, the form as its only content, the fixed caption set again on
// every paint and after any other title, and the stored placement as its outer rectangle, frame included.
// Its client area is at most the form's size: no larger, and it cannot be maximised.
class CMainFrame final : public QMainWindow {
 public:
  CMainFrame(CKobView* view, const FramePlacement& placement);

  CKobView* view() const { return view_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyOuterSize();

  CKobView* view_;
  FramePlacement placement_;
  int outerAdjustments_ = 0;
};

}  // namespace kob
