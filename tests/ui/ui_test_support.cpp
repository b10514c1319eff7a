// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/ui/ui_test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/support/jpeg_fixtures.h"
#include "ui/delete_confirm_dialog.h"
#include "ui/main_frame.h"

namespace kob::test {

// Runs the program inside a test. The fixture lays out a card folder, an output folder and a
// profile under one temporary root, starts the application on them and finds its controls by
// numeric id. Waits turn the event loop, so timers and modal windows go on meanwhile, and a timer
// answers a modal window from inside that window's own loop. Start comes before the helpers that
// reach the window, since they go through the application it creates.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    // Tested only after done() has failed, so a condition that already holds succeeds even with a
    // timeout of 0.
    if (elapsed.elapsed() > timeoutMs) return false;
    QTest::qWait(5);
  }
  return true;
}

std::string ToStd(const QString& text) { return text.toUtf8().toStdString(); }

ModalAnswerer::ModalAnswerer() {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(5);
}

ModalAnswerer::~ModalAnswerer() { timer_.stop(); }

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // A window still open is answered once only. The QPointer becomes null when its window is
  // destroyed, so a later window at the same address is answered too.
  if (modal == nullptr || modal == handled_) return;
  // Left unmarked while hidden, so a later tick can still answer it.
  if (!modal->isVisible()) return;
  // Marked before the answer: a callback may run the event loop, and the timer would then answer
  // the same window again.
  handled_ = modal;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    const std::string text = ToStd(box->text());
    messages.push_back(text);
    icons.push_back(box->icon());
    if (onMessage) onMessage(text);
    box->button(QMessageBox::Ok)->click();
  } else if (auto* confirm = dynamic_cast<DeleteConfirmDialog*>(modal)) {
    ++confirmCount;
    if (onConfirm) {
      onConfirm(*confirm);
    } else {
      confirm->noButton()->click();
    }
  } else if (onOther) {
    onOther(*modal);
  }
}

UiTest::UiTest()
    : card(root / "card"), out(root / "out"), profile(root / "kob.ini") {
  std::filesystem::create_directories(card);
  std::filesystem::create_directories(out);
}

UiTest::~UiTest() {
  // The program goes first. The short wait then delivers events still posted, while the modal
  // answerer and the temporary folder exist.
  app_.reset();
  QTest::qWait(1);
}

void UiTest::WriteProfile(const std::vector<std::string>& options, const std::string& folderLines,
                          const std::string& extra) {
  std::ofstream file(profile, std::ios::binary);
  file << "[Folder]\n";
  // Lines given here replace both folder entries and must bring their own line breaks, unlike the
  // options.
  if (folderLines.empty()) {
    file << "Input=" << card << "\nOutput=" << out << "\n";
  } else {
    file << folderLines;
  }
  file << "[Options]\n";
  for (const std::string& line : options) file << line << "\n";
  file << extra;
}

std::string UiTest::AddPicture(const std::string& name, int width, int height) {
  const std::string path = std::filesystem::path(card) / name;
  EXPECT_TRUE(WriteTestJpeg(path, width, height, GradientPixel));
  return path;
}

std::string UiTest::AddCorpusPicture(const std::string& corpusName, const std::string& name) {
  const std::string path = std::filesystem::path(card) / name;
  std::filesystem::copy_file(std::string(KOB_TEST_DATA) + "/corpus/" + corpusName, path);
  return path;
}

void UiTest::Start(Language language) {
  app_ = std::make_unique<CKobApp>(profile, language);
  ASSERT_TRUE(app_->InitInstance());
  ASSERT_TRUE(WaitFor([this] { return view().initialised(); }));
}

void UiTest::StartAndScan(Language language) {
  Start(language);
  ASSERT_TRUE(WaitFor([this] { return view().run().firstTickDone(); }));
  ASSERT_TRUE(WaitFor([this] { return !view().previewPending(); }));
  QTest::qWait(1);
}

QWidget& UiTest::frame() const { return *app_->mainFrame(); }

QWidget* UiTest::Control(ControlId id) const {
  // Each control's object name is its id in decimal; an id not found gives null, as does a cast to
  // another widget type.
  return view().findChild<QWidget*>(QString::number(ToInt(id)));
}

QPushButton* UiTest::Button(ControlId id) const { return qobject_cast<QPushButton*>(Control(id)); }

QComboBox* UiTest::DropDown(ControlId id) const { return qobject_cast<QComboBox*>(Control(id)); }

QListWidget* UiTest::PictureList() const {
  return qobject_cast<QListWidget*>(Control(ControlId::PictureList));
}

QSize UiTest::LargestOuterSize() const {
  // frameGeometry includes the window's decoration and size does not: 648x510 against 640x480 adds
  // 8x30 to the form.
  return view().minimumSize() + (frame().frameGeometry().size() - frame().size());
}

std::vector<std::string> UiTest::ListLines() const {
  std::vector<std::string> lines;
  for (int i = 0; i < PictureList()->count(); ++i) lines.push_back(ToStd(PictureList()->item(i)->text()));
  return lines;
}

std::string UiTest::ProfileText() const {
  std::ifstream file(profile, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void UiTest::Click(ControlId id) { QTest::mouseClick(Control(id), Qt::LeftButton); }

void UiTest::ClickLine(int line) {
  QListWidget* list = PictureList();
  // The rectangle is in the viewport's coordinates, so the click goes to the viewport, not the
  // list.
  const QRect rect = list->visualItemRect(list->item(line));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  // The preview is decoded off the window's thread: what the click shows is there after it.
  EXPECT_TRUE(WaitFor([this] { return !view().previewPending(); }));
}

}  // namespace kob::test
