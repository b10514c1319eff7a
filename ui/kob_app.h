#pragma once

#include <memory>
#include <string>

#include <QObject>
#include <QTranslator>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "ui/settings/profile_store.h"
#include "ui/settings/settings_store.h"

namespace kob {

class CMainFrame;
class CKobView;

// The application: Qt's Japanese texts, the profile, the main window with the form inside it,
// and the About box on F1. It lives inside main's QApplication.
class CKobApp final : public QObject {
 public:
  // profilePath: the profile file, DefaultProfilePath() for the program.
  explicit CKobApp(std::string profilePath);
  ~CKobApp() override;

  // Loads the translation and the profile, creates the main window at its stored placement and
  // shows it. True when the window exists.
  bool InitInstance();

  void OnAppAbout();

  CMainFrame* mainFrame() const { return frame_.get(); }
  CKobView* view() const { return view_; }

 private:
  QTranslator translator_;
  ProfileStore profile_;
  SettingsStore store_;
  LinuxFileSystem files_;
  SystemClock clock_;
  std::unique_ptr<CMainFrame> frame_;
  CKobView* view_ = nullptr;  // owned by the frame
};

}  // namespace kob
