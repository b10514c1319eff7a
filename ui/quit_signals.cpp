// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/quit_signals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>

namespace kob {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_pipe[2] = {-1, -1};  // written by the signal handler, read by the event loop
bool g_closingBySignal = false;

extern "C" void WriteQuitByte(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
}

}  // namespace

QuitSignals::QuitSignals(QWidget* mainWindow) : QObject(mainWindow), mainWindow_(mainWindow) {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { OnSignal(); });
  struct sigaction action {};
  action.sa_handler = WriteQuitByte;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kQuitSignals) sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  if (notifier_ == nullptr) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (const int signal : kQuitSignals) sigaction(signal, &action, nullptr);
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::OnSignal() {
  char bytes[16];
  while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
  // A modal message here would wait for a user who has logged out, and with it every later
  // signal: the session could never end.
  g_closingBySignal = true;
  mainWindow_->close();
  g_closingBySignal = false;
}

bool ClosingBySignal() { return g_closingBySignal; }

}  // namespace kob
