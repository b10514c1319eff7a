// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <QApplication>

#include <gtest/gtest.h>

// The widgets need a QApplication for the whole run. CTest sets QT_QPA_PLATFORM=offscreen; the
// listing of the tests at build time runs without it, and without a display. Qt's own settings
// (the folder dialog remembers where it was) go to a configuration folder of the run's own, never
// to the user's.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::string config = (std::filesystem::temp_directory_path() / "kob-ui-config-XXXXXX").string();
  if (mkdtemp(config.data()) == nullptr) return 1;
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  int status = 0;
  {
    QApplication application(argc, argv);
    status = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(config, ignored);
  return status;
}
