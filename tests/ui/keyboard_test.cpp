// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/delete_confirm_dialog.h"
#include "ui/preview_pane.h"

namespace kob::test {
namespace {

int FilesOnCard(const std::string& card) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(card), {}));
}

// The window system has made window the active one and the focus has gone into it.
bool WaitForTheFocusIn(QWidget& window) {
  window.activateWindow();
  return WaitFor([&window] {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->window() == &window;
  });
}

QString FocusName() {
  const QWidget* focus = QApplication::focusWidget();
  return focus == nullptr ? QStringLiteral("(none)") : focus->objectName();
}

// Keys and clicks go to the active window as the window system delivers them, to whatever has
// the focus or lies under the pointer, never straight to a chosen widget.
class KeyboardTest : public UiTest {
 protected:
  void StartActive(const std::vector<std::string>& options = {}, int pictures = 4) {
    WriteProfile(options);
    for (int i = 0; i < pictures; ++i) AddPicture(std::string(1, static_cast<char>('a' + i)) + ".jpg");
    StartAndScan();
    ASSERT_TRUE(WaitForTheFocusIn(frame()));
    ASSERT_EQ(QApplication::focusWidget(), PictureList());
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(frame().windowHandle(), key, modifiers);
  }
  void ClickAt(Qt::MouseButton button, QWidget* widget, QPoint at) {
    QTest::mouseClick(frame().windowHandle(), button, {}, widget->mapTo(&frame(), at));
  }
};

// The scroll area around the form used to be a stop of its own after the second "参照".
TEST_F(KeyboardTest, TabGoesRoundTheFormsControlsAndNothingElse) {
  StartActive({"DoSaido=1"});
  std::vector<QString> forward;
  for (int press = 0; press < 16; ++press) {
    Key(Qt::Key_Tab);
    forward.push_back(FocusName());
  }
  // Every enabled control in template order: the folder fields and the name prefix too.
  EXPECT_EQ(forward, (std::vector<QString>{"1033", "1000", "1001", "1023", "1027", "1028", "1037",
                                           "1035", "1020", "1021", "1002", "1003", "1018", "1033",
                                           "1000", "1001"}));
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(FocusName(), QStringLiteral("1000"));
}

// Alt and a label's letter moves the focus to its field, Alt and a button's letter presses it:
// in Japanese where the mark has room, in English for every label and button but "参照".
TEST_F(KeyboardTest, AltAndALetterReachTheFieldsAndPressTheButtons) {
  StartActive();
  Key(Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(FocusName(), QStringLiteral("1001"));
  Key(Qt::Key_G, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([this] { return view().settings().doGamma != 0; }));
  EXPECT_TRUE(DropDown(ControlId::GammaRedList)->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), PictureList()) << "an option gives the focus to the list";
  Key(Qt::Key_D, Qt::AltModifier);  // "ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ" has no room for "(&D)"
  EXPECT_EQ(QApplication::focusWidget(), PictureList());
}

TEST_F(KeyboardTest, InEnglishEveryLabelHasItsLetter) {
  WriteProfile();
  AddPicture("a.jpg");
  StartAndScan(Language::English);
  ASSERT_TRUE(WaitForTheFocusIn(frame()));
  const struct {
    Qt::Key key;
    const char* field;
  } labels[] = {{Qt::Key_D, "1000"}, {Qt::Key_O, "1001"}, {Qt::Key_P, "1023"}};
  for (const auto& label : labels) {
    Key(label.key, Qt::AltModifier);
    const QWidget* focus = QApplication::focusWidget();
    // The editable drop-down's field has the focus, inside the drop-down.
    while (focus != nullptr && focus->objectName().isEmpty()) focus = focus->parentWidget();
    EXPECT_EQ(focus == nullptr ? QString() : focus->objectName(), QString(label.field));
  }
}

// The run selects each line it converts without moving the list's current line (a screen
// reader would read every line); the keys then go on from the line the user sees selected.
TEST_F(KeyboardTest, AfterARunTheArrowKeysGoOnFromTheSelectedLine) {
  StartActive({"DoResize=1", "Resize=6"});
  for (int press = 0; press < 4; ++press) Key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(FocusName(), QStringLiteral("1020"));
  Key(Qt::Key_Space);  // "変換開始" gives the focus to the list and starts the run
  // A run of four small pictures may be over by the time the key is handled: it is done when the
  // four files are written and it runs no more.
  ASSERT_TRUE(WaitFor([this] { return !view().run().running() && FilesOnCard(out) == 4; }, 20000));
  ASSERT_EQ(QApplication::focusWidget(), PictureList());
  EXPECT_EQ(view().windowSystem().PictureSelection(), 3);
  EXPECT_EQ(PictureList()->currentRow(), 0) << "the current line stayed where the run began";
  Key(Qt::Key_Up);
  EXPECT_EQ(view().windowSystem().PictureSelection(), 2);
  EXPECT_EQ(PictureList()->currentRow(), 2);
}

// A click that lands on no control (the preview, the background, a group box's inside) used to
// give the focus to the scroll area, after which Delete and the arrow keys reached nothing.
TEST_F(KeyboardTest, AClickBesideTheControlsLeavesTheFocusOnTheList) {
  StartActive();
  QWidget* pane = view().previewPane();
  QWidget* input = Control(ControlId::InputFolder);
  const struct {
    const char* where;
    QPoint at;  // in the form
  } clicks[] = {
      {"the preview", pane->geometry().center()},
      {"the background", QPoint(2, 2)},
      {"inside the folders' group box", QPoint(input->x() + 2, input->geometry().bottom() + 4)},
  };
  int line = 0;
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.where);
    const QWidget* hit = view().childAt(click.at);
    ASSERT_TRUE(hit == nullptr || hit == pane) << hit->metaObject()->className();
    ClickAt(Qt::LeftButton, &view(), click.at);
    EXPECT_EQ(QApplication::focusWidget(), PictureList());
    Key(Qt::Key_Down);
    EXPECT_EQ(view().windowSystem().PictureSelection(), ++line);
  }
  Key(Qt::Key_Delete);
  EXPECT_EQ(modals.confirmCount, 1);
}

struct EnterCase {
  const char* name;
  ControlId focus;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool presses;  // the focused control, a push button, is pressed
};

void PrintTo(const EnterCase& c, std::ostream* out) { *out << c.name; }

class EnterTest : public KeyboardTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterTest, EnterPressesAFocusedButtonAndNothingElse) {
  const EnterCase& c = GetParam();
  StartActive();
  std::vector<QString> pressed;
  for (QPushButton* button : view().findChildren<QPushButton*>()) {
    QObject::connect(button, &QPushButton::clicked,
                     [&pressed, button] { pressed.push_back(button->objectName()); });
  }
  Control(c.focus)->setFocus(Qt::TabFocusReason);
  Key(c.key, c.modifiers);
  const std::vector<QString> expected =
      c.presses ? std::vector<QString>{QString::number(ToInt(c.focus))} : std::vector<QString>{};
  EXPECT_EQ(pressed, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterTest,
    ::testing::Values(
        EnterCase{"return_on_a_button", ControlId::SaturationButton, Qt::Key_Return, {}, true},
        EnterCase{"keypad_enter_on_a_button", ControlId::QualityButton, Qt::Key_Enter,
                  Qt::KeypadModifier, true},
        EnterCase{"ctrl_return_on_a_button", ControlId::ResizeButton, Qt::Key_Return,
                  Qt::ControlModifier, false},
        EnterCase{"return_in_a_folder_field", ControlId::OutputFolder, Qt::Key_Return, {}, false},
        EnterCase{"return_in_the_pattern_box", ControlId::PatternList, Qt::Key_Return, {}, false},
        EnterCase{"return_in_the_picture_list", ControlId::PictureList, Qt::Key_Return, {},
                  false}),
    [](const auto& p) { return std::string(p.param.name); });

// Shift+Delete is "cut", which has no handler; with Ctrl or Alt it is no deletion either.
TEST_F(KeyboardTest, OnlyDeleteWithoutModifiersAsksToDelete) {
  StartActive();
  const struct {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool asks;
  } presses[] = {
      {"Shift+Delete", Qt::ShiftModifier, false}, {"Ctrl+Delete", Qt::ControlModifier, false},
      {"Alt+Delete", Qt::AltModifier, false},     {"the keypad's Del", Qt::KeypadModifier, true},
      {"Delete", {}, true},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(press.name);
    const int asked = modals.confirmCount;
    Key(Qt::Key_Delete, press.modifiers);
    EXPECT_EQ(modals.confirmCount - asked, press.asks ? 1 : 0);
  }
  EXPECT_EQ(PictureList()->count(), 4) << "every question was answered no";
  EXPECT_EQ(FilesOnCard(card), 4);
}

enum class Answer { None, Yes, No };

// The question has no edit field: a button's letter alone answers it, as its mnemonic does,
// while Enter, with no default button, still answers nothing.
// Enter presses the focused button: "いいえ(&N)" as the question opens, so it deletes only after the
// user has moved to "はい(&Y)". No button is the default.
TEST_F(KeyboardTest, TheQuestionTakesYAndNAloneAndEnterPressesTheFocusedButton) {
  StartActive({}, 6);
  const struct {
    const char* name;
    bool focusOnYes;  // after a Tab; else the focus stays where it starts, on "いいえ(&N)"
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Answer answer;
  } cases[] = {
      {"N on no", false, Qt::Key_N, {}, Answer::No},
      {"N on yes", true, Qt::Key_N, {}, Answer::No},
      {"Y on no", false, Qt::Key_Y, {}, Answer::Yes},
      {"Y on yes", true, Qt::Key_Y, {}, Answer::Yes},
      {"Return on no", false, Qt::Key_Return, {}, Answer::No},
      {"Return on yes", true, Qt::Key_Return, {}, Answer::Yes},
      {"keypad Enter on no", false, Qt::Key_Enter, Qt::KeypadModifier, Answer::No},
      {"keypad Enter on yes", true, Qt::Key_Enter, Qt::KeypadModifier, Answer::Yes},
      {"Ctrl+Return on yes", true, Qt::Key_Return, Qt::ControlModifier, Answer::None},
      {"Ctrl+Y", false, Qt::Key_Y, Qt::ControlModifier, Answer::None},
  };
  int pictures = PictureList()->count();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer = Answer::None;
    QString focus;
    modals.onConfirm = [&](DeleteConfirmDialog& dialog) {
      if (WaitForTheFocusIn(dialog)) {
        QWindow* window = dialog.windowHandle();
        if (c.focusOnYes) QTest::keyClick(window, Qt::Key_Tab);
        focus = FocusName();
        QTest::keyClick(window, c.key, c.modifiers);
      }
      if (!dialog.isVisible()) {
        answer = dialog.result() == QDialog::Accepted ? Answer::Yes : Answer::No;
      } else {
        dialog.noButton()->click();  // unanswered: never leave the test waiting
      }
    };
    Key(Qt::Key_Delete);
    EXPECT_EQ(focus, QString::fromLatin1(c.focusOnYes ? "1" : "2"));
    EXPECT_EQ(answer, c.answer);
    if (c.answer == Answer::Yes) --pictures;
    EXPECT_EQ(PictureList()->count(), pictures);
    EXPECT_EQ(FilesOnCard(card), pictures);
    ASSERT_TRUE(WaitFor([this] { return !view().run().selectionChanged(); }));
  }
  EXPECT_EQ(modals.confirmCount, 10);
}

// Opened by a click, the question used to show no focus frame: nothing told the user that Space
// answers "いいえ(&N)".
TEST_F(KeyboardTest, TheQuestionOpenedByTheMouseShowsTheFocusFrameOnNo) {
  StartActive();
  QImage focused;
  QImage unfocused;
  bool noHadTheFocus = false;
  modals.onConfirm = [&](DeleteConfirmDialog& dialog) {
    noHadTheFocus = WaitForTheFocusIn(dialog) && dialog.noButton()->hasFocus();
    focused = dialog.noButton()->grab().toImage();
    dialog.yesButton()->setFocus(Qt::OtherFocusReason);
    unfocused = dialog.noButton()->grab().toImage();
    dialog.noButton()->click();
  };
  ClickAt(Qt::RightButton, view().previewPane(), view().previewPane()->rect().center());
  ASSERT_EQ(modals.confirmCount, 1);
  EXPECT_TRUE(noHadTheFocus);
  ASSERT_EQ(focused.size(), unfocused.size());
  // The frame runs round the button: its pixels change on all four sides, not only the label's.
  int left = focused.width();
  int right = -1;
  int top = focused.height();
  int bottom = -1;
  for (int y = 0; y < focused.height(); ++y) {
    for (int x = 0; x < focused.width(); ++x) {
      if (focused.pixel(x, y) == unfocused.pixel(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no pixel of the button shows the focus";
  EXPECT_LE(left, 3);
  EXPECT_GE(right, focused.width() - 4);
  EXPECT_LE(top, 3);
  EXPECT_GE(bottom, focused.height() - 4);
}

}  // namespace
}  // namespace kob::test
