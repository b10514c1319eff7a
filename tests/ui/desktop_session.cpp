// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/ui/desktop_session.h"

#include <cstdlib>
#include <filesystem>

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace kob::test {

namespace {

constexpr int kStartMs = 10000;  // for each part to come up; a loaded CI machine is slow

constexpr char kXvfb[] = "/usr/bin/Xvfb";
constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kBusLauncher[] = "/usr/libexec/at-spi-bus-launcher";
constexpr char kDbusSend[] = "/usr/bin/dbus-send";

// The first line the process writes, or empty when it ends or says nothing in time.
QByteArray FirstLine(QProcess& process) {
  if (!process.waitForStarted(kStartMs)) return {};
  QElapsedTimer elapsed;
  elapsed.start();
  while (!process.canReadLine()) {
    if (process.state() != QProcess::Running || elapsed.elapsed() > kStartMs) return {};
    process.waitForReadyRead(100);
  }
  return process.readLine().trimmed();
}

}  // namespace

DesktopSession::DesktopSession() {
  for (const char* program : {kXvfb, kDbusDaemon, kBusLauncher, kDbusSend}) {
    if (!std::filesystem::exists(program)) {
      failure_ = std::string(program) + " is not installed (scripts/install-deps.sh installs it)";
      return;
    }
  }
  if (StartX() && StartBus()) StartAccessibilityBus();
}

DesktopSession::~DesktopSession() {
  for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
    (*it)->terminate();
    if (!(*it)->waitForFinished(3000)) {
      (*it)->kill();
      (*it)->waitForFinished(3000);
    }
  }
}

bool DesktopSession::StartX() {
  auto& x = *processes_.emplace_back(std::make_unique<QProcess>());
  // -displayfd: the server picks a free display and writes its number once it takes clients.
  x.start(kXvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  const QByteArray display = FirstLine(x);
  if (display.isEmpty()) {
    failure_ = "Xvfb did not start: " + x.readAllStandardError().toStdString();
    return false;
  }
  setenv("DISPLAY", (":" + display).constData(), 1);
  return true;
}

bool DesktopSession::StartBus() {
  auto& bus = *processes_.emplace_back(std::make_unique<QProcess>());
  bus.start(kDbusDaemon, {"--session", "--nofork", "--print-address=1"});
  const QByteArray address = FirstLine(bus);
  if (address.isEmpty()) {
    failure_ = "the D-Bus session did not start: " + bus.readAllStandardError().toStdString();
    return false;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
  return true;
}

bool DesktopSession::StartAccessibilityBus() {
  auto& launcher = *processes_.emplace_back(std::make_unique<QProcess>());
  launcher.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  launcher.start(kBusLauncher, {"--launch-immediately"});
  // The launcher owns org.a11y.Bus on the session once the accessibility bus takes clients.
  const auto owned = [] {
    QProcess ask;
    ask.start(kDbusSend, {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          "string:org.a11y.Bus"});
    return ask.waitForFinished(kStartMs) && ask.readAllStandardOutput().contains("boolean true");
  };
  QElapsedTimer elapsed;
  elapsed.start();
  while (!owned()) {
    if (launcher.state() == QProcess::NotRunning || elapsed.elapsed() > kStartMs) {
      failure_ = "the accessibility bus did not start: " +
                 launcher.readAllStandardError().toStdString();
      return false;
    }
    QThread::msleep(20);
  }
  // Qt joins the bus without a screen reader's request, as it does when one runs.
  setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}

}  // namespace kob::test
