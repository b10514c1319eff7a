// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/kob_app.h"

#include <QKeySequence>
#include <QShortcut>

#include "ui/about_box.h"
#include "ui/kob_view.h"
#include "ui/language.h"
#include "ui/main_frame.h"
#include "ui/quit_signals.h"

namespace kob {

CKobApp::CKobApp(std::string profilePath, Language language)
    : language_(language), profile_(std::move(profilePath)), store_(profile_) {}

CKobApp::~CKobApp() = default;

bool CKobApp::InitInstance() {
  installedLanguage_ = std::make_unique<WindowLanguage>(language_);
  profile_.Load();  // an unreadable profile is reported by the form's first load

  const FramePlacement placement = store_.LoadFramePlacement(FramePlacement{});
  view_ = new CKobView(store_, files_, clock_);
  frame_ = std::make_unique<CMainFrame>(view_, placement);

  // No key or menu reached the About box; F1 does here.
  auto* about = new QShortcut(QKeySequence(Qt::Key_F1), frame_.get());
  connect(about, &QShortcut::activated, this, [this] { OnAppAbout(); });
  auto* more = new QShortcut(QKeySequence(Qt::Key_F2), frame_.get());
  connect(more, &QShortcut::activated, view_, [this] { view_->OnMoreSettings(); });

  new QuitSignals(frame_.get());
  frame_->show();
  return true;
}

void CKobApp::OnAppAbout() {
  AboutBox box(frame_.get());
  box.exec();
}

}  // namespace kob
