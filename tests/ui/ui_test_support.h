// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/control_id.h"
#include "tests/support/temp_folder.h"
#include "ui/kob_app.h"
#include "ui/kob_view.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace kob {
class DeleteConfirmDialog;
}

namespace kob::test {

// The view's counters, which only the tests read.
class ViewProbe {
 public:
  static int PreviewComputations(const CKobView& view) { return view.previewComputations_; }
  static int DestroyRoutineRuns(const CKobView& view) { return view.destroyRoutineRuns_; }
  static int TimerTicks(const CKobView& view) { return view.timerTicks_; }
  static bool TimerActive(const CKobView& view) { return view.timer_.isActive(); }
};

// Runs a function when an object receives an event of one type, before it handles it.
class EventSpy final : public QObject {
 public:
  EventSpy(QObject* watched, QEvent::Type type, std::function<void()> onEvent)
      : type_(type), onEvent_(std::move(onEvent)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == type_) onEvent_();
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void()> onEvent_;
};

// Runs the event loop until done() holds; false after timeoutMs.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// Answers the modal windows that open while it lives, from inside their own event loops as a
// user would: message boxes are read and closed with OK, the deletion question is answered by
// onConfirm (a click on "いいえ(&N)" unless set), any other modal window by onOther.
class ModalAnswerer {
 public:
  ModalAnswerer();
  ~ModalAnswerer();

  std::vector<std::string> messages;
  std::vector<int> icons;  // each message box's QMessageBox::Icon
  int confirmCount = 0;
  std::function<void(DeleteConfirmDialog&)> onConfirm;
  std::function<void(QWidget&)> onOther;
  std::function<void(const std::string&)> onMessage;  // runs before the box is closed

 private:
  void Poll();
  QTimer timer_;
  QPointer<QWidget> handled_;
};

// The program over real folders: a card, an output folder and a profile in a temporary folder.
class UiTest : public ::testing::Test {
 protected:
  UiTest();
  ~UiTest() override;

  // The profile text: the card and output folders and the options given (one "Key=value" a
  // line, put into the "Options" section), plus extra sections as they stand.
  void WriteProfile(const std::vector<std::string>& options = {},
                    const std::string& folderLines = "", const std::string& extra = "");
  // A picture of width x height in the card folder (a smooth gradient).
  std::string AddPicture(const std::string& name, int width = 64, int height = 48);
  std::string AddCorpusPicture(const std::string& corpusName, const std::string& name);

  // Starts the program and waits for the form's initialisation; Scan also for the first tick.
  // The window speaks Japanese, whatever the environment, unless another language is given.
  void Start(Language language = Language::Japanese);
  void StartAndScan(Language language = Language::Japanese);

  CKobView& view() const { return *app_->view(); }
  QWidget& frame() const;
  QWidget* Control(ControlId id) const;
  QPushButton* Button(ControlId id) const;
  QComboBox* DropDown(ControlId id) const;
  QListWidget* PictureList() const;
  std::vector<std::string> ListLines() const;
  // The largest outer size of the window: the form's size with the window's frame.
  QSize LargestOuterSize() const;
  std::string ProfileText() const;

  void Click(ControlId id);
  void ClickLine(int line);  // as the user does, with the mouse

  TempFolder root;
  const std::string card;
  const std::string out;
  const std::string profile;
  ModalAnswerer modals;

 private:
  std::unique_ptr<CKobApp> app_;
};

std::string ToStd(const QString& text);

}  // namespace kob::test
