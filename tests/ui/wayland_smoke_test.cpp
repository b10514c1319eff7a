// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
//
// The window on Wayland, as Debian's GNOME session runs it: the program under weston's headless
// back end with Qt's Wayland platform, its form found on a screenshot of the compositor as the
// offscreen form draws it, then ended as a logout ends it. Every wait is bounded: a compositor
// or a program that hangs fails the test, and every process is ended with it.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"

namespace kob::test {
namespace {

constexpr char kWeston[] = "/usr/bin/weston";
constexpr char kScreenshooter[] = "/usr/bin/weston-screenshooter";
constexpr int kStepMs = 15000;  // for each step; a loaded CI machine is slow

// A process ended with the test, whatever happens to it.
struct Child {
  QProcess process;
  ~Child() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
      process.kill();
      process.waitForFinished(3000);
    }
  }
};

// Where the reference lies in the screenshot: the first place where a patch of it matches
// exactly, then held to the whole of it. Each pixel within a few levels; the focus frame, the
// cursor and the like may differ, so most pixels, not all.
std::optional<QPoint> FindForm(const QImage& screen, const QImage& form, QPoint patchAt) {
  constexpr int kPatch = 24;
  const auto close = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
  };
  for (int y = 0; y + form.height() <= screen.height(); ++y) {
    for (int x = 0; x + form.width() <= screen.width(); ++x) {
      bool patch = true;
      for (int j = 0; j < kPatch && patch; ++j) {
        for (int i = 0; i < kPatch && patch; ++i) {
          patch = close(screen.pixel(x + patchAt.x() + i, y + patchAt.y() + j),
                        form.pixel(patchAt.x() + i, patchAt.y() + j));
        }
      }
      if (!patch) continue;
      long same = 0;
      for (int j = 0; j < form.height(); ++j) {
        for (int i = 0; i < form.width(); ++i) same += close(screen.pixel(x + i, y + j), form.pixel(i, j));
      }
      if (same >= static_cast<long>(form.width()) * form.height() * 95 / 100) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

std::string ReadLog(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class WaylandSmokeTest : public UiTest {
 protected:
  void SetUp() override {
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platforms/libqwayland-generic.so");
    for (const QString& needed : {QString(kWeston), QString(kScreenshooter), plugin}) {
      if (!QFile::exists(needed)) {
        GTEST_SKIP() << ToStd(needed) << " is missing (scripts/install-deps.sh installs it)";
      }
    }
  }
};

TEST_F(WaylandSmokeTest, TheFormIsDrawnUnderWestonAndTheProgramEndsWithItsPositionKept) {
  // Larger than the form: the window takes the form's size, and the position stays as stored.
  WriteProfile({}, "", "[Position]\nMainFrame=123 45 2000 2000\n");
  const std::filesystem::path config = root.path() / "config";
  const std::filesystem::path runtime = root.path() / "runtime";
  std::filesystem::create_directories(config);
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);  // as the session's XDG_RUNTIME_DIR is
  std::filesystem::copy_file(profile, config / "kob.ini");

  // The form as it should look, drawn offscreen with the same profile and the empty card.
  Start();
  ASSERT_TRUE(WaitFor([this] { return view().run().firstTickDone(); }));
  QTest::qWait(1);
  const QImage form = view().grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint patchAt = Control(ControlId::StartAbort)->geometry().topLeft() - QPoint(4, 4);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString socket = QStringLiteral("kob-smoke-%1").arg(QCoreApplication::applicationPid());
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
  Child weston;
  weston.process.setProcessEnvironment(environment);
  const QString westonLog = QString::fromStdString(root / "weston.log");
  weston.process.setStandardOutputFile(QProcess::nullDevice());
  weston.process.setStandardErrorFile(westonLog);
  // --use-pixman: the headless back end draws nothing without a renderer; --debug: the
  // screenshot protocol.
  weston.process.start(kWeston, {"--backend=headless-backend.so", "--use-pixman", "--debug",
                                 "--idle-time=0", "--width=1024", "--height=768",
                                 "--socket=" + socket});
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(runtime / socket.toStdString()); },
                      kStepMs))
      << "weston did not start:\n" << ReadLog(westonLog);

  environment.insert("WAYLAND_DISPLAY", socket);
  environment.insert("QT_QPA_PLATFORM", "wayland");
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
  // Under the sanitizers the memory errors are still caught; the leak check is left to the tests
  // that run the form in their own process: here it would report what Debian's Wayland client
  // library and Qt's Wayland plugins (unloaded at exit, so unnamed) keep until the end.
  const QString asan = environment.value("ASAN_OPTIONS");
  environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
  Child kob;
  kob.process.setProcessEnvironment(environment);
  kob.process.setProcessChannelMode(QProcess::ForwardedChannels);
  kob.process.start(KOB_EXE, {});
  ASSERT_TRUE(kob.process.waitForStarted(kStepMs));

  // Screenshots until the form is on one.
  const QString shots = QString::fromStdString(root / "shots");
  QDir().mkpath(shots);
  std::optional<QPoint> found;
  QElapsedTimer elapsed;
  elapsed.start();
  while (!found && elapsed.elapsed() < kStepMs && kob.process.state() == QProcess::Running) {
    Child shooter;
    shooter.process.setProcessEnvironment(environment);
    shooter.process.setWorkingDirectory(shots);
    shooter.process.start(kScreenshooter, {});
    ASSERT_TRUE(WaitFor([&] { return shooter.process.state() == QProcess::NotRunning; }, kStepMs));
    for (const QFileInfo& shot : QDir(shots).entryInfoList({"*.png"}, QDir::Files)) {
      const QImage screen = QImage(shot.filePath()).convertToFormat(QImage::Format_RGB32);
      QFile::remove(shot.filePath());
      if (!screen.isNull()) found = FindForm(screen, form, patchAt);
    }
    if (!found) QTest::qWait(200);
  }
  ASSERT_TRUE(found) << "the form is on no screenshot of the compositor; weston said:\n"
                     << ReadLog(westonLog);

  // A logout's signal ends it as its close box does, with the settings saved.
  kob.process.terminate();
  ASSERT_TRUE(WaitFor([&] { return kob.process.state() == QProcess::NotRunning; }, kStepMs))
      << "the program did not end";
  EXPECT_EQ(kob.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(kob.process.exitCode(), 0);
  std::ifstream saved(config / "kob.ini");
  const std::string text{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("MainFrame=123 45 "), std::string::npos)
      << "Wayland gives no position: the stored one stays\n" << text;
}

}  // namespace
}  // namespace kob::test
