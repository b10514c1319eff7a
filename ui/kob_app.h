// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <memory>
#include <string>

#include <QObject>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/user_language.h"
#include "settings/profile_store.h"
#include "settings/settings_store.h"

namespace kob {

class CMainFrame;
class CKobView;
class WindowLanguage;

// The application: the window's language, the profile, the main window with the form inside it,
// the About box on F1 and the dialog of the other settings on F2. It lives inside main's QApplication.
class CKobApp final : public QObject {
 public:
  // profilePath: the profile file, DefaultProfilePath() for the program. language: the window's,
  // the user's unless given.
  explicit CKobApp(std::string profilePath, Language language = UserLanguage());
  ~CKobApp() override;

  // Installs the language (its texts and Qt's), loads the profile, creates the main window at its
  // stored placement and shows it. True when the window exists.
  bool InitInstance();

  void OnAppAbout();

  CMainFrame* mainFrame() const { return frame_.get(); }
  CKobView* view() const { return view_; }

 private:
  Language language_;
  std::unique_ptr<WindowLanguage> installedLanguage_;  // before the windows, whose texts it gives
  ProfileStore profile_;
  SettingsStore store_;
  LinuxFileSystem files_;
  SystemClock clock_;
  std::unique_ptr<CMainFrame> frame_;
  CKobView* view_ = nullptr;  // owned by the frame
};

}  // namespace kob
