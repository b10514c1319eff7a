// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <utility>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/support/jpeg_fixtures.h"
#include "tests/support/todays_pictures.h"
#include "tests/support/unwritable_path.h"
#include "tests/ui/ui_test_support.h"
#include "ui/about_box.h"
#include "ui/main_frame.h"
#include "ui/mnemonics.h"

namespace kob::test {
namespace {

// "p" and the number and ".jpg", as "p100.jpg".
std::string Numbered(int number) {
  std::string name = "p";
  name += std::to_string(number);
  name += ".jpg";
  return name;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(UiTest, TheCaptionComesBackAtThePaintAfterAnyOtherTitle) {
  WriteProfile();
  Start();
  frame().setWindowTitle(QStringLiteral("KOB - untitled"));
  frame().update();
  ASSERT_TRUE(WaitFor([this] { return ToStd(frame().windowTitle()) == kMainFrameCaption; }));
  EXPECT_EQ(ToStd(frame().windowTitle()),
            " ZAV  -  JPEG to JPEG Converter for LT-415/HQ-20     ver." KOB_VERSION);
}

TEST_F(UiTest, TheExitButtonSavesOnceHidesTheWindowAndEndsWithZero) {
  WriteProfile();
  StartAndScan();
  Click(ControlId::GammaButton);
  QTimer::singleShot(0, [this] { Click(ControlId::Exit); });
  const int status = QApplication::exec();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ViewProbe::DestroyRoutineRuns(view()), 1);
  EXPECT_FALSE(frame().isVisible());
  const std::string saved = ProfileText();
  EXPECT_EQ(Count(saved, "DoGamma=1\n"), 1) << saved;
  const QSize size = LargestOuterSize().boundedTo(QSize(567, 440));
  EXPECT_EQ(Count(saved, "MainFrame=10 10 " + std::to_string(size.width()) + " " +
                             std::to_string(size.height()) + "\n"),
            1)
      << saved;
  frame().close();  // a later close of the hidden window does not save again
  EXPECT_EQ(ViewProbe::DestroyRoutineRuns(view()), 1);
}

TEST_F(UiTest, TheCloseBoxSavesOnceAndTheWindowReopensWhereItWas) {
  WriteProfile();
  StartAndScan();
  frame().move(100, 50);
  const QSize border = frame().frameGeometry().size() - frame().size();
  frame().resize(500 - border.width(), 380 - border.height());  // smaller than the form: it scrolls
  ASSERT_TRUE(WaitFor([this] { return frame().frameGeometry() == QRect(100, 50, 500, 380); }));
  QTimer::singleShot(0, [this] { frame().close(); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(ViewProbe::DestroyRoutineRuns(view()), 1);
  EXPECT_EQ(Count(ProfileText(), "MainFrame=100 50 500 380\n"), 1) << ProfileText();

  Start();  // a second start with the saved profile
  ASSERT_TRUE(WaitFor([this] { return frame().frameGeometry() == QRect(100, 50, 500, 380); }))
      << frame().frameGeometry().x() << "," << frame().frameGeometry().y() << " "
      << frame().frameGeometry().width() << "x" << frame().frameGeometry().height();
}

// A logout's SIGTERM (or a closed terminal's SIGHUP) closes the window as its close box does.
TEST_F(UiTest, ALogoutsSignalSavesOnceAsTheCloseBoxDoes) {
  WriteProfile();
  StartAndScan();
  ASSERT_EQ(Count(ProfileText(), "MainFrame="), 0);
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(ViewProbe::DestroyRoutineRuns(view()), 1);
  EXPECT_EQ(Count(ProfileText(), "MainFrame="), 1) << ProfileText();
}

// A profile that cannot be saved (a read-only folder) must not hold a logout's close in a message
// box that nobody will answer: the failure goes to the standard error stream and the window ends.
TEST_F(UiTest, ALogoutsSignalEndsTheWindowWhenTheProfileCannotBeSaved) {
  WriteProfile();
  StartAndScan();
  UnwritablePath readOnly(std::filesystem::path(profile).parent_path().string());
  if (!readOnly.active()) GTEST_SKIP() << "this file system cannot make a folder read-only";
  testing::internal::CaptureStderr();
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  EXPECT_EQ(QApplication::exec(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  readOnly.Release();
  EXPECT_TRUE(modals.messages.empty());
  EXPECT_EQ(ViewProbe::DestroyRoutineRuns(view()), 1);
  EXPECT_NE(err.find("kob: 設定ファイル【" + profile + "】を保存できませんでした"), std::string::npos)
      << err;
}

// A placement stored on a screen that is gone (a second monitor unplugged) would open the window
// where nobody can see it: it opens on the screen instead, with its stored size.
TEST_F(UiTest, APlacementOffEveryScreenOpensOnTheScreen) {
  WriteProfile({}, "", "[Position]\nMainFrame=5000 4000 567 440\n");
  Start();
  const QRect screen = frame().screen()->availableGeometry();
  ASSERT_TRUE(WaitFor([&] { return screen.contains(frame().frameGeometry().topLeft()); }))
      << frame().frameGeometry().x() << "," << frame().frameGeometry().y();
  EXPECT_EQ(frame().frameGeometry().size(), LargestOuterSize().boundedTo(QSize(567, 440)));
}

// The extra room of a larger window stayed empty, and a window closed maximised came back as a
// screen-sized normal one: the window is never larger than the form, and has no maximise button.
TEST_F(UiTest, TheWindowIsNeverLargerThanTheFormNorMaximised) {
  WriteProfile({}, "", "[Position]\nMainFrame=10 10 1500 1100\n");
  Start();
  const QSize largest = LargestOuterSize();
  ASSERT_TRUE(WaitFor([&] { return frame().frameGeometry().size() == largest; }))
      << frame().frameGeometry().width() << "x" << frame().frameGeometry().height();
  EXPECT_FALSE(frame().windowFlags() & Qt::WindowMaximizeButtonHint);
  frame().showMaximized();
  ASSERT_TRUE(WaitFor([&] { return !frame().isMaximized(); }));
  ASSERT_TRUE(WaitFor([&] { return frame().frameGeometry().size() == largest; }));
  frame().resize(2000, 1500);
  EXPECT_EQ(frame().frameGeometry().size(), largest);
  QTimer::singleShot(0, [this] { frame().close(); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(Count(ProfileText(), "MainFrame=10 10 " + std::to_string(largest.width()) + " " +
                                     std::to_string(largest.height()) + "\n"),
            1)
      << ProfileText();
}

TEST_F(UiTest, F1OpensTheAboutBox) {
  WriteProfile();
  Start();
  std::vector<std::string> texts;
  std::string title;
  modals.onOther = [&](QWidget& modal) {
    title = ToStd(modal.windowTitle());
    for (QLabel* label : modal.findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) texts.push_back(ToStd(label->text()));
    }
    modal.findChild<QPushButton*>(QStringLiteral("1"))->click();
  };
  frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
  QTest::keyClick(&frame(), Qt::Key_F1);
  ASSERT_TRUE(WaitFor([&] { return !title.empty(); }));
  EXPECT_EQ(title, "ﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "KOB  -  Jpeg to Jpeg Converter"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "ver." KOB_VERSION), texts.end());
}

// "中断" in the middle of large pictures starts no further picture; those under way finish whole,
// and the button comes back when the last of them is done.
TEST_F(UiTest, ARunStartsAndIsAbortedThroughTheButton) {
  WriteProfile({"DoGamma=1", "DoResize=1", "Resize=0", "MaxPixel=2000000"});  // "800x600"
  for (int i = 0; i < 8; ++i) AddPicture(Numbered(100 + i), 4000, 3000);
  StartAndScan();
  view().run().SetWorkers(2);
  Click(ControlId::StartAbort);
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "中断");
  ASSERT_TRUE(WaitFor([this] { return view().run().doneCount() > 0; }, 20000));
  Click(ControlId::StartAbort);
  const int started = view().run().startedCount();
  EXPECT_TRUE(view().run().running());
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "中断");
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }, 20000));
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "変換開始");
  EXPECT_LT(started, 8);
  const std::vector<std::string> written = Names(out);
  EXPECT_EQ(written.size(), static_cast<std::size_t>(started));
  for (const std::string& name : written) {
    EXPECT_EQ(QImage(QString::fromStdString(out + "/" + name)).size(), QSize(800, 600)) << name;
  }
  EXPECT_FALSE(Control(ControlId::StatusOverlay)->isVisible());
  EXPECT_EQ(qobject_cast<QProgressBar*>(Control(ControlId::ProgressBar))->value(), 0);
  EXPECT_TRUE(modals.messages.empty());
}

// No control is disabled during a run: an option still toggles its lists, and the exit button
// ends the program at once, the pictures under way finished and nothing started afterwards.
TEST_F(UiTest, DuringARunTheOptionsStillToggleAndExitEndsAtOnce) {
  WriteProfile({"DoResize=1", "Resize=6"});
  for (int i = 0; i < 40; ++i) AddPicture(Numbered(100 + i), 1024, 768);
  StartAndScan();
  Click(ControlId::StartAbort);
  ASSERT_TRUE(view().run().running());
  Click(ControlId::GammaButton);
  EXPECT_EQ(view().settings().doGamma, 1);
  EXPECT_TRUE(Control(ControlId::GammaRedList)->isEnabled());
  Click(ControlId::ResizeButton);
  EXPECT_FALSE(Control(ControlId::SizeList)->isEnabled());
  EXPECT_TRUE(view().run().running());

  QTimer::singleShot(0, [this] { Click(ControlId::Exit); });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(view().run().running());
  const std::vector<std::string> written = Names(out);
  EXPECT_LT(written.size(), 40u);
  for (const std::string& name : written) {
    EXPECT_EQ(QImage(QString::fromStdString(out + "/" + name)).size(), QSize(160, 120)) << name;
  }
  EXPECT_EQ(Count(ProfileText(), "DoGamma=1\n"), 1) << ProfileText();
  EXPECT_EQ(Count(ProfileText(), "DoResize=0\n"), 1) << ProfileText();
}

TEST_F(UiTest, ARunFromTheSelectedLineConvertsToTheEnd) {
  WriteProfile();  // all options off: byte copies
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) AddPicture(name);
  StartAndScan();
  ClickLine(1);
  Click(ControlId::StartAbort);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }));
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "変換開始");
  EXPECT_EQ(view().windowSystem().PictureSelection(), 2);
  const std::vector<std::string> written = Names(out);
  ASSERT_EQ(written.size(), 2u);
  std::vector<std::vector<std::uint8_t>> copies;
  for (const std::string& name : written) copies.push_back(ReadBytes(out + "/" + name));
  EXPECT_EQ(copies[0], ReadBytes(card + "/b.jpg"));
  EXPECT_EQ(copies[1], ReadBytes(card + "/c.jpg"));
}

// The window's event loop goes on while large pictures convert: its timer ticks, it paints, and
// the progress bar counts the pictures done, up to all of them.
TEST_F(UiTest, TicksAndPaintsGetThroughWhileLargePicturesConvert) {
  WriteProfile({"DoGamma=1", "DoSaido=1", "DoResize=1", "Resize=0", "MaxPixel=2000000"});
  for (int i = 0; i < 6; ++i) AddPicture(Numbered(i), 4000, 3000);
  StartAndScan();
  view().run().SetWorkers(1);  // a long run on any machine
  auto* bar = qobject_cast<QProgressBar*>(Control(ControlId::ProgressBar));
  std::vector<int> positions;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { positions.push_back(value); });
  int paintsDuringRun = 0;
  EventSpy painted(&view(), QEvent::Paint, [&] {
    if (view().run().running()) ++paintsDuringRun;
  });
  Click(ControlId::StartAbort);
  EXPECT_EQ(bar->maximum(), 6);
  const int ticksAtStart = ViewProbe::TimerTicks(view());
  view().update();
  ASSERT_TRUE(WaitFor([&] {
    return !view().run().running() || (ViewProbe::TimerTicks(view()) >= ticksAtStart + 3 && paintsDuringRun > 0);
  }, 20000));
  EXPECT_TRUE(view().run().running()) << "the run ended before three ticks and a paint";
  EXPECT_GE(ViewProbe::TimerTicks(view()), ticksAtStart + 3);
  EXPECT_GT(paintsDuringRun, 0);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }, 60000));
  ASSERT_GE(positions.size(), 2u);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end() - 1));
  EXPECT_EQ(positions.end()[-2], 6);
  EXPECT_EQ(positions.back(), 0);
  EXPECT_EQ(Names(out).size(), 6u);
  EXPECT_TRUE(modals.messages.empty()) << modals.messages.front();
}

struct TodaysCardCase {
  const char* name;
  std::vector<std::string> options;  // of the profile, beside the folders
  const char* sizeShown;
  std::vector<std::pair<int, int>> sizes;  // of the written pictures, sorted
};

void PrintTo(const TodaysCardCase& c, std::ostream* out) { *out << c.name; }

class TodaysCardTest : public UiTest, public ::testing::WithParamInterface<TodaysCardCase> {};

// A card of today at the default settings: the window converts every picture without a word,
// copies each as it is by default, and reduces each to its frame at a size of today from the
// list, the phone's portrait by its height.
TEST_P(TodaysCardTest, EveryPictureConvertsWithoutAWord) {
  const TodaysCardCase& c = GetParam();
  const TodaysPictures pictures = WriteTodaysPictures(card);
  WriteProfile(c.options);
  StartAndScan();
  EXPECT_EQ(ToStd(DropDown(ControlId::SizeList)->currentText()), c.sizeShown);
  Click(ControlId::StartAbort);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }, 20000));
  EXPECT_TRUE(modals.messages.empty()) << modals.messages.front();
  const std::vector<std::string> names = Names(out);
  ASSERT_EQ(names.size(), 2u);
  std::vector<std::pair<int, int>> sizes;
  std::vector<std::vector<std::uint8_t>> written;
  for (const std::string& name : names) {
    const std::optional<DecodedJpeg> decoded = DecodeForTest(out + "/" + name);
    ASSERT_TRUE(decoded) << name;
    sizes.emplace_back(decoded->width, decoded->height);
    written.push_back(ReadBytes(out + "/" + name));
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, c.sizes);
  if (c.options.empty()) {
    const std::vector<std::uint8_t> camera = ReadBytes(pictures.camera);
    const std::vector<std::uint8_t> phone = ReadBytes(pictures.phone);
    EXPECT_TRUE((written[0] == camera && written[1] == phone) ||
                (written[0] == phone && written[1] == camera))
        << "not byte copies";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TodaysCardTest,
    ::testing::Values(
        TodaysCardCase{"Defaults", {}, "640x480", {{4032, 3024}, {6000, 4000}}},
        TodaysCardCase{"ReducedTo1024x768", {"DoResize=1", "Resize=7"}, "1024x768",
                       {{768, 1024}, {1024, 683}}}),
    [](const ::testing::TestParamInfo<TodaysCardCase>& param) { return param.param.name; });

// The window and kob-batch run the same halves: for the same settings they write the same files.
TEST_F(UiTest, TheWindowsRunWritesTheBytesOfKobBatch) {
  WriteProfile({"DoGamma=1", "Gamma_R=12", "Gamma_B=18", "DoSaido=1", "Saido=9", "DoResize=1",
                "Resize=4", "DoQuality=1", "Quality=2"});
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) AddPicture(name, 640, 480);
  AddPicture("d.jpg", 480, 640);
  StartAndScan();
  Click(ControlId::StartAbort);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }, 20000));
  ASSERT_TRUE(modals.messages.empty()) << modals.messages[0];

  const std::string batchOut = root / "batch";
  const std::string command = std::string("HOME='") + root.str() + "' XDG_CONFIG_HOME='" +
                              root.str() + "' '" + KOB_BATCH + "' --quiet --profile '" + profile +
                              "' -o '" + batchOut + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::string> names = Names(out);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(Names(batchOut), names);
  for (const std::string& name : names) {
    EXPECT_EQ(ReadBytes(out + "/" + name), ReadBytes(batchOut + "/" + name)) << name;
  }
}

}  // namespace
}  // namespace kob::test
