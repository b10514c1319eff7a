// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "batch/source_list.h"
#include "platform/new_file.h"
#include "tests/support/small_disk.h"
#include "tests/ui/ui_test_support.h"
#include "ui/about_box.h"
#include "ui/delete_confirm_dialog.h"
#include "ui/fonts.h"
#include "ui/form_template.h"
#include "ui/main_frame.h"
#include "ui/mnemonics.h"
#include "ui/preview_pane.h"
#include "settings/conversion_settings.h"
#include "settings/settings_store.h"

namespace kob::test {
namespace {

// Compares the form with its template and follows it from the first start to a run: the place,
// kind and tab order of the controls, the entries of the lists, the option buttons with their
// effect on the preview, and what a run writes to the profile. Positions are expected in pixels
// computed from kFormTemplate and the form's own font. Start alone leaves the picture list empty,
// as the first timer tick scans the folder; StartAndScan goes on until that is done. Profile and
// pictures therefore have to be in place before either call.
class FormTest : public UiTest {};

// Both drop-down kinds are a QComboBox, and whether the text can be edited tells them apart. A
// null widget is of no kind, since each cast of null gives null. The switch has no default, so a
// compiler can point out a kind added later.
bool HasKind(QWidget* widget, ControlKind kind) {
  switch (kind) {
    case ControlKind::ListBox: return qobject_cast<QListWidget*>(widget) != nullptr;
    case ControlKind::DropDownList: {
      auto* combo = qobject_cast<QComboBox*>(widget);
      return combo != nullptr && !combo->isEditable();
    }
    case ControlKind::DropDownEdit: {
      auto* combo = qobject_cast<QComboBox*>(widget);
      return combo != nullptr && combo->isEditable();
    }
    case ControlKind::GroupBox: return qobject_cast<QGroupBox*>(widget) != nullptr;
    case ControlKind::Edit: return qobject_cast<QLineEdit*>(widget) != nullptr;
    case ControlKind::PushButton: return qobject_cast<QPushButton*>(widget) != nullptr;
    case ControlKind::StaticText: return qobject_cast<QLabel*>(widget) != nullptr;
    case ControlKind::StaticFrame: return dynamic_cast<PreviewPane*>(widget) != nullptr;
    case ControlKind::ProgressBar: return qobject_cast<QProgressBar*>(widget) != nullptr;
  }
  return false;
}

TEST_F(FormTest, EveryControlOfTemplate101IsInPlaceInTemplateOrder) {
  WriteProfile();
  Start();
  const DialogBaseUnits base = BaseUnitsOf(view().font());
  EXPECT_TRUE(view().font().fixedPitch());
  EXPECT_EQ(view().font().pointSize(), 9);
  // The template's size is the form's least; the form fills the window beyond it.
  EXPECT_EQ(view().minimumSize(), QSize(DialogXToPixels(365, base), DialogYToPixels(265, base)));

  std::vector<QString> tabStops;
  for (const ControlTemplate& control : kFormTemplate) {
    if (control.id == kNoControlId) continue;
    SCOPED_TRACE(control.id);
    QWidget* widget = Control(static_cast<ControlId>(control.id));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(HasKind(widget, control.kind));
    EXPECT_EQ(widget->x(), DialogXToPixels(control.x, base));
    EXPECT_EQ(widget->y(), DialogYToPixels(control.y, base));
    EXPECT_EQ(widget->width(), DialogXToPixels(control.width, base));
    if (qobject_cast<QComboBox*>(widget) == nullptr) {
      EXPECT_EQ(widget->height(), DialogYToPixels(control.height, base));
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_EQ(ToStd(WithoutMnemonic(button->text())), control.text);
      EXPECT_FALSE(button->autoDefault());
    }
    const bool tabStop = (control.style & kTabStop) != 0;
    EXPECT_EQ((widget->focusPolicy() & Qt::TabFocus) != 0, tabStop);
    if (tabStop) tabStops.push_back(widget->objectName());
  }

  // Tab goes through the tab stops in template order, from the picture list round to it again.
  std::vector<QString> chain;
  QWidget* start = Control(ControlId::PictureList);
  QWidget* widget = start;
  do {
    if (widget->parentWidget() == &view() && (widget->focusPolicy() & Qt::TabFocus)) {
      chain.push_back(widget->objectName());
    }
    widget = widget->nextInFocusChain();
  } while (widget != start && chain.size() < 100);
  EXPECT_EQ(chain, tabStops);

  const std::vector<std::string> groups = {"色 調 調 整", "出 力 形 式", ""};
  std::vector<std::string> titles;
  for (QGroupBox* group : view().findChildren<QGroupBox*>()) {
    titles.push_back(ToStd(group->title()));
    if (!group->title().isEmpty()) {
      EXPECT_EQ(group->alignment(), Qt::AlignHCenter);
    }
  }
  EXPECT_EQ(titles, groups);

  std::vector<std::string> labels;
  for (QLabel* label : view().findChildren<QLabel*>()) {
    labels.push_back(ToStd(WithoutMnemonic(label->text())));
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ", "変換ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ",
                                              "ﾌｧｲﾙ名先頭文字"}));
}

// A group box lies above the controls it encloses (it comes later in template order); like the
// platform's, it lets the mouse through to them, as do the labels.
TEST_F(FormTest, TheMouseReachesTheControlsInsideTheGroupBoxes) {
  WriteProfile({"DoGamma=1", "DoSaido=1", "DoResize=1", "DoQuality=1"});
  Start();
  for (const ControlTemplate& control : kFormTemplate) {
    // The pane leaves its presses to the form; the status overlay is hidden.
    if (control.id == kNoControlId || control.id == ToInt(ControlId::PreviewPane)) continue;
    if (control.id == ToInt(ControlId::StatusOverlay)) continue;
    SCOPED_TRACE(control.id);
    QWidget* widget = Control(static_cast<ControlId>(control.id));
    // childAt gives the innermost widget at the point, which may be a part of the control, such as
    // a list's viewport. That is why an ancestor counts as a hit below.
    QWidget* hit = view().childAt(widget->geometry().center());
    EXPECT_TRUE(hit == widget || widget->isAncestorOf(hit))
        << (hit != nullptr ? hit->metaObject()->className() : "nothing");
  }

  // A click through the window into the input folder field, then a typed letter.
  auto* input = qobject_cast<QLineEdit*>(Control(ControlId::InputFolder));
  // Taken before the click, as the test compares lengths and does not depend on the folder's name.
  const qsizetype length = input->text().size();
  frame().activateWindow();
  // Key events sent to a window reach its focus widget, and the focus check below needs the active
  // window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
  // The event goes to the window and not to the field, so Qt itself has to find the widget under
  // the mouse. Sent to the field directly, it would arrive even if a group box lay in the way.
  QTest::mouseClick(frame().windowHandle(), Qt::LeftButton, {},
                    input->mapTo(&frame(), input->rect().center()));
  EXPECT_EQ(QApplication::focusWidget(), input);
  QTest::keyClick(frame().windowHandle(), Qt::Key_X);
  // One more character also shows that the click left no text selected, which the letter would
  // have replaced.
  EXPECT_EQ(input->text().size(), length + 1);
}

// By the top edge alone below: a drop-down's template height is that of its open list.
bool Encloses(const ControlTemplate& outer, const ControlTemplate& inner) {
  // Touching edges count as enclosed. A box at y 10 with height 40 encloses a drop-down at y 30
  // even if its open list is 100 high and ends at 130, far below the box's end at 50.
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y <= outer.y + outer.height;
}

// The platform draws a group box's top line through the middle of its title: the controls placed
// just below the title lie inside the frame, not across its top line.
TEST_F(FormTest, AGroupBoxsTopLineRunsThroughItsTitleAboveTheControlsItEncloses) {
  WriteProfile();
  Start();
  const QList<QGroupBox*> groups = view().findChildren<QGroupBox*>();
  int group = 0;
  for (const ControlTemplate& box : kFormTemplate) {
    if (box.kind != ControlKind::GroupBox) continue;
    SCOPED_TRACE(box.text);
    ASSERT_LT(group, groups.size());
    // Pairs the n-th group box of the template with the n-th one of the form; this rests on both
    // having the same order.
    QGroupBox* widget = groups[group++];
    // Draws the box into an image, since the position of the line is up to the style and cannot be
    // asked for.
    const QImage image = widget->grab().toImage();
    int topLine = 0;  // the first row where the frame's left line begins
    while (topLine < image.height() && image.pixel(0, topLine) == image.pixel(0, 0)) ++topLine;
    // If no line were found, topLine would be the height of the whole image and fail here.
    EXPECT_LT(topLine, widget->fontMetrics().height()) << "the line crosses the title";
    for (const ControlTemplate& inner : kFormTemplate) {
      if (inner.id == kNoControlId || !Encloses(box, inner)) continue;
      QWidget* control = Control(static_cast<ControlId>(inner.id));
      // Both sides are in the form's coordinates: topLine counts from the top of the box, so the y
      // of the box is added.
      EXPECT_LT(widget->y() + topLine, control->y()) << inner.id;
    }
  }
  // Without this a template with fewer boxes would pass unnoticed.
  EXPECT_EQ(group, 3);
}

// The IPA fonts' lines are taller than their em, from which the dialog units come: a label of
// the template's height would cut off the descenders ("Jpeg" in the About box).
TEST_F(FormTest, EveryLabelIsTallEnoughForALineOfItsFont) {
  WriteProfile();
  Start();
  // The dialogs are built but not shown, so their labels must have their final size from
  // construction on.
  AboutBox about(&frame());
  DeleteConfirmDialog confirm(&frame());
  for (QWidget* window : std::initializer_list<QWidget*>{&view(), &about, &confirm}) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;  // the icon
      SCOPED_TRACE(ToStd(label->text()));
      EXPECT_GE(label->height(), label->fontMetrics().height());
      EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
  }
}

// A drop-down opens its list below the box, within the template's drop-down rectangle, which is
// high enough for all its entries, as on the platform (the gamma list has 23).
TEST_F(FormTest, ADropDownOpensBelowItsBoxWithinTheTemplatesHeight) {
  WriteProfile({"DoGamma=1"});
  Start();
  const DialogBaseUnits base = BaseUnitsOf(view().font());
  for (const ControlId id : {ControlId::GammaRedList, ControlId::SizeList, ControlId::PatternList}) {
    SCOPED_TRACE(ToInt(id));
    QComboBox* combo = DropDown(id);
    // This profile turns on gamma alone, so the size list would be disabled; the test is about the
    // popup and not about the option.
    combo->setEnabled(true);
    combo->showPopup();
    // The list's view sits in a window of its own, and that window is what has to be measured.
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(WaitFor([popup] { return popup->isVisible(); }));
    const QPoint below = combo->mapToGlobal(QPoint(0, combo->height()));
    // In screen coordinates, as the popup is a separate window. One pixel of overlap with the
    // lower edge of the box is allowed.
    EXPECT_GE(popup->geometry().top(), below.y() - 1);
    const ControlTemplate& control = *std::find_if(
        kFormTemplate.begin(), kFormTemplate.end(),
        [id](const ControlTemplate& c) { return c.id == ToInt(id); });
    // The template's height covers the box and its open list together.
    EXPECT_LE(combo->height() + popup->height(), DialogYToPixels(control.height, base));
    // With room for each entry the list needs no scrolling.
    EXPECT_GE(combo->maxVisibleItems(), combo->count());
    combo->hidePopup();
  }
}

TEST_F(FormTest, TheListsHoldTheFixedEntriesInOrder) {
  WriteProfile();
  Start();
  const auto entries = [this](ControlId id) {
    std::vector<std::string> texts;
    for (int i = 0; i < DropDown(id)->count(); ++i) texts.push_back(ToStd(DropDown(id)->itemText(i)));
    return texts;
  };
  // Turns a fixed table of any length into the same vector type as the entries read from the form.
  const auto expected = [](const auto& list) { return std::vector<std::string>(list.begin(), list.end()); };
  EXPECT_EQ(entries(ControlId::GammaRedList), expected(kGammaList));
  EXPECT_EQ(entries(ControlId::GammaGreenList), expected(kGammaList));
  EXPECT_EQ(entries(ControlId::GammaBlueList), expected(kGammaList));
  EXPECT_EQ(entries(ControlId::SaturationList), expected(kSaturationList));
  EXPECT_EQ(entries(ControlId::QualityList), expected(kQualityList));
  EXPECT_EQ(entries(ControlId::SizeList), expected(kSizeList));
  EXPECT_EQ(entries(ControlId::PatternList), expected(kPatternList));
}

TEST_F(FormTest, FirstStartWithoutProfileShowsTheDefaults) {
  Start();
  const auto text = [this](ControlId id) { return ToStd(DropDown(id)->currentText()); };
  EXPECT_EQ(ToStd(qobject_cast<QLineEdit*>(Control(ControlId::InputFolder))->text()),
            DefaultInputFolder());
  EXPECT_EQ(ToStd(qobject_cast<QLineEdit*>(Control(ControlId::OutputFolder))->text()),
            DefaultOutputFolder());
  EXPECT_EQ(text(ControlId::PatternList), "YY-MM-DD-###");
  EXPECT_EQ(text(ControlId::GammaRedList), "1.00");
  EXPECT_EQ(text(ControlId::GammaGreenList), "1.00");
  EXPECT_EQ(text(ControlId::GammaBlueList), "1.00");
  EXPECT_EQ(text(ControlId::SaturationList), "1.00");
  EXPECT_EQ(text(ControlId::SizeList), "640x480");
  EXPECT_EQ(text(ControlId::QualityList), "75");
  for (const ControlId id : {ControlId::GammaRedList, ControlId::GammaGreenList,
                             ControlId::GammaBlueList, ControlId::SaturationList,
                             ControlId::SizeList, ControlId::QualityList}) {
    EXPECT_FALSE(Control(id)->isEnabled()) << ToInt(id);
  }
  EXPECT_FALSE(Control(ControlId::StatusOverlay)->isVisible());
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "変換開始");
  // The default 567 x 440 is the form's size with a frame of the platform of old: here, where the
  // frame is smaller, the window is no larger than the form.
  EXPECT_EQ(frame().frameGeometry(),
            QRect(QPoint(10, 10), LargestOuterSize().boundedTo(QSize(567, 440))));
  EXPECT_EQ(ToStd(frame().windowTitle()), kMainFrameCaption);
  EXPECT_EQ(qobject_cast<QMainWindow*>(&frame())->menuWidget(), nullptr);
  EXPECT_FALSE(frame().windowIcon().pixmap(32, 32).isNull()) << "the icon is built in";
  EXPECT_TRUE(modals.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(profile)) << "nothing is written before the end";
}

// A first start with no card inserted used to say "the folder /media/<user> cannot be found"
// before the user had done anything, and stored that folder, so every later start said it again.
TEST_F(FormTest, TheDefaultInputFolderIsNeverReportedMissingNorStored) {
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    StartAndScan();
    EXPECT_TRUE(modals.messages.empty());
    frame().close();
    EXPECT_EQ(ProfileText().find("Input="), std::string::npos) << ProfileText();
  }
  // A folder the user typed is the user's choice: stored, and said when it is gone.
  StartAndScan();
  const std::string gone = root / "gone";
  qobject_cast<QLineEdit*>(Control(ControlId::InputFolder))->setText(QString::fromStdString(gone));
  frame().close();
  EXPECT_NE(ProfileText().find("Input=" + gone + "\n"), std::string::npos) << ProfileText();
  StartAndScan();
  EXPECT_EQ(modals.messages, std::vector<std::string>{"フォルダ【" + gone + "】が見つかりません"});
}

TEST_F(FormTest, TheFirstTickFillsTheListAndShowsLineZero) {
  WriteProfile();
  AddPicture("a.jpg");
  AddPicture("b.jpg");
  AddPicture("c.jpg");
  Start();
  QElapsedTimer sinceInitialisation;
  sinceInitialisation.start();
  EXPECT_EQ(PictureList()->count(), 0) << "the folder is scanned by the first tick, not before";
  ASSERT_TRUE(WaitFor([this] { return PictureList()->count() == 3; }));
  EXPECT_GE(sinceInitialisation.elapsed(), 80);  // one period of the 100 ms timer
  EXPECT_EQ(view().windowSystem().PictureSelection(), 0);
  ASSERT_TRUE(WaitFor([this] { return !view().previewPending(); }));
  EXPECT_FALSE(view().previewPane()->image().isNull());
  EXPECT_EQ(frame().focusWidget(), PictureList());
  EXPECT_EQ(ListLines().size(), 3u);
  EXPECT_EQ(ListLines()[0], PictureLine(view().sourceList().path(0), view().sourceList().date(0)));
}

// The first load reports a damaged profile in a message box, whose own event loop paints the
// form: that paint must not start the initialisation a second time, nor anything after the load
// (the timer, the scan) before the user has read the message.
TEST_F(FormTest, TheFirstLoadsMessageHoldsTheRestOfTheInitialisation) {
  {
    std::ofstream file(profile, std::ios::binary);
    file << std::string("\x01\x02\x00\xff", 4) << "not a profile";
  }
  bool tickedDuringMessage = true;
  bool timerDuringMessage = true;
  modals.onMessage = [&](const std::string&) {
    view().update();
    QCoreApplication::processEvents();  // the paint the message's own loop would give
    // No tick can come while the timer stands still: a stopped timer proves it without a wait.
    timerDuringMessage = ViewProbe::TimerActive(view());
    tickedDuringMessage = view().run().firstTickDone() || ViewProbe::TimerTicks(view()) > 0;
  };
  Start();
  ASSERT_EQ(modals.messages.size(), 1u);
  EXPECT_FALSE(timerDuringMessage);
  EXPECT_FALSE(tickedDuringMessage);
  EXPECT_TRUE(WaitFor([this] { return view().run().firstTickDone(); }));
  // The damaged profile leaves the default input folder, which the user never chose: the first
  // scan says nothing of it, whether this machine has it or not.
  EXPECT_EQ(modals.messages, std::vector<std::string>{modals.messages[0]});
}

// The picture list is a single-selection list of the platform: the user moves its selection but
// never takes it away, so the start button always has a line to start from.
TEST_F(FormTest, TheUserCannotLeaveThePictureListWithoutASelection) {
  WriteProfile();
  AddPicture("a.jpg");
  AddPicture("b.jpg");
  StartAndScan();
  QListWidget* list = PictureList();
  const QPoint line0 = list->visualItemRect(list->item(0)).center();
  // In a Qt list with single selection, a click with Control on the selected line would normally
  // deselect it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, line0);
  EXPECT_EQ(view().windowSystem().PictureSelection(), 0);
  // Two pixels above the lower edge of the viewport, well under the two lines; a click on empty
  // space is the other way to lose a selection.
  const QPoint belowTheLines(line0.x(), list->viewport()->height() - 2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, belowTheLines);
  EXPECT_EQ(view().windowSystem().PictureSelection(), 0);
  list->setFocus();
  // The selection must still move, so a list that simply ignored its input would fail here.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(view().windowSystem().PictureSelection(), 1);
}

// An option button with the lists it enables. recomputes is true for the options that change the
// colours of the preview; the size and the quality leave the preview alone.
struct ToggleCase {
  const char* name;
  ControlId button;
  std::vector<ControlId> lists;
  bool recomputes;
};

void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }

class ToggleTest : public UiTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleTest, ButtonFocusesTheListTogglesItsListsAndRecomputesForColourOnly) {
  const ToggleCase& c = GetParam();
  WriteProfile();
  AddPicture("a.jpg");
  StartAndScan();
  Control(ControlId::InputFolder)->setFocus();
  const int computations = ViewProbe::PreviewComputations(view());
  for (const bool expectOn : {true, false}) {
    Click(c.button);
    EXPECT_EQ(frame().focusWidget(), PictureList());
    for (const ControlId list : c.lists) EXPECT_EQ(Control(list)->isEnabled(), expectOn);
  }
  EXPECT_EQ(ViewProbe::PreviewComputations(view()) - computations, c.recomputes ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    FourOptions, ToggleTest,
    ::testing::Values(
        ToggleCase{"Gamma", ControlId::GammaButton,
                   {ControlId::GammaRedList, ControlId::GammaGreenList, ControlId::GammaBlueList},
                   true},
        ToggleCase{"Saturation", ControlId::SaturationButton, {ControlId::SaturationList}, true},
        ToggleCase{"Resize", ControlId::ResizeButton, {ControlId::SizeList}, false},
        ToggleCase{"Quality", ControlId::QualityButton, {ControlId::QualityList}, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A switch stored as 5 is on; turned off it is saved as 0, and on again as 1.
TEST_F(FormTest, AFlagStoredAsFiveIsOnThenTurnsOffThenOnAsOne) {
  WriteProfile({"DoGamma=5"});
  StartAndScan();
  EXPECT_TRUE(view().settings().doGamma);
  EXPECT_TRUE(Control(ControlId::GammaRedList)->isEnabled());
  Click(ControlId::GammaButton);
  EXPECT_FALSE(view().settings().doGamma);
  EXPECT_FALSE(Control(ControlId::GammaRedList)->isEnabled());
  Click(ControlId::StartAbort);  // saves first
  EXPECT_NE(ProfileText().find("DoGamma=0\n"), std::string::npos) << ProfileText();
  Click(ControlId::GammaButton);
  EXPECT_TRUE(view().settings().doGamma);
  Click(ControlId::StartAbort);
  EXPECT_NE(ProfileText().find("DoGamma=1\n"), std::string::npos) << ProfileText();
}

TEST_F(FormTest, AGammaListChangeChangesOnlyItsChannel) {
  WriteProfile({"DoGamma=1"});
  AddPicture("a.jpg", 320, 240);
  StartAndScan();
  const QImage before = view().previewPane()->image();
  ASSERT_FALSE(before.isNull());
  const int computations = ViewProbe::PreviewComputations(view());
  QTest::keyClick(DropDown(ControlId::GammaRedList), Qt::Key_Up);  // "1.00" to "1.05"
  EXPECT_EQ(ToStd(DropDown(ControlId::GammaRedList)->currentText()), "1.05");
  EXPECT_EQ(ViewProbe::PreviewComputations(view()), computations + 1);
  const QImage after = view().previewPane()->image();
  int redChanged = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      const QRgb a = before.pixel(x, y);
      const QRgb b = after.pixel(x, y);
      ASSERT_EQ(qGreen(a), qGreen(b));
      ASSERT_EQ(qBlue(a), qBlue(b));
      ASSERT_GE(qRed(b), qRed(a)) << "a gamma above 1 brightens";
      if (qRed(a) != qRed(b)) ++redChanged;
    }
  }
  EXPECT_GT(redChanged, 1000);
}

TEST_F(FormTest, AGammaListChangeWithGammaOffRecomputesWithoutChange) {
  WriteProfile();
  AddPicture("a.jpg", 320, 240);
  StartAndScan();
  const QImage before = view().previewPane()->image();
  const int computations = ViewProbe::PreviewComputations(view());
  ASSERT_FALSE(DropDown(ControlId::GammaBlueList)->isEnabled());
  DropDown(ControlId::GammaBlueList)->setCurrentIndex(17);  // as a selection change would
  EXPECT_EQ(ViewProbe::PreviewComputations(view()), computations + 1);
  EXPECT_EQ(view().previewPane()->image(), before);
}

// The Prefix value in the profile, and the text the drop-down makes of it.
struct PatternCase {
  const char* stored;
  const char* shown;
};

void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.stored << " -> " << c.shown; }

class PatternTest : public UiTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternTest, TheStoredPatternShowsAsTheFirstEntryBeginningWithIt) {
  WriteProfile({}, "Input=" + card + "\nOutput=" + out + "\nPrefix=" + GetParam().stored + "\n");
  StartAndScan();
  EXPECT_EQ(ToStd(DropDown(ControlId::PatternList)->currentText()), GetParam().shown);
  // Starting a run saves the settings, and the text shown replaces the stored one: "YYMM" comes
  // back as "YYMMDD##".
  Click(ControlId::StartAbort);
  EXPECT_NE(ProfileText().find(std::string("Prefix=") + GetParam().shown + "\n"),
            std::string::npos)
      << ProfileText();
}

// "yymmdd-h" finds "YYMMDD-HHMM", so upper and lower case count as equal. "Trip" and "#x" begin no
// entry and stay as they are. The cases are named by their index, because GoogleTest allows no
// characters such as "#" or "-" in a name.
INSTANTIATE_TEST_SUITE_P(
    PrefixSearch, PatternTest,
    ::testing::Values(PatternCase{"YYMM", "YYMMDD##"}, PatternCase{"YYMMDD", "YYMMDD##"},
                      PatternCase{"yymmdd-h", "YYMMDD-HHMM"},
                      PatternCase{"YY-MM-DD-###", "YY-MM-DD-###"},
                      PatternCase{"Trip", "Trip"}, PatternCase{"#x", "#x"}),
    [](const auto& p) { return "case" + std::to_string(p.index); });

TEST_F(FormTest, FoldersTypedIntoTheFormArePulledWhenTheRunStarts) {
  WriteProfile();
  AddPicture("a.jpg");
  StartAndScan();
  const std::string typed = root / "typed";
  auto* output = qobject_cast<QLineEdit*>(Control(ControlId::OutputFolder));
  output->setFocus();
  output->selectAll();
  QTest::keyClicks(output, QString::fromStdString(typed));
  Click(ControlId::StartAbort);
  // Looked up before the wait, so the profile has to hold the typed folder as soon as the start
  // button has been handled.
  EXPECT_NE(ProfileText().find("Output=" + typed + "\n"), std::string::npos) << ProfileText();
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }));
  ASSERT_TRUE(std::filesystem::is_directory(typed)) << "the run creates the typed folder";
  // One picture on the card gives one file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(typed), {}), 1);
  // The folder from the profile must stay empty, or the run would have used the old setting.
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

// A run killed on a card without hard links left a hidden temporary and its empty placeholder in
// the output folder: the next start removes both, and says how many, once.
TEST_F(FormTest, TheLeftoversOfAKilledRunAreRemovedWhenTheRunStarts) {
  WriteProfile();
  AddPicture("a.jpg");
  const std::string temporary =
      out + "/" + new_file_detail::TemporaryName("AAAAAAAAAA", "27-01-02-265.jpg");
  std::ofstream(temporary, std::ios::binary) << std::string(1000, 'x');
  std::ofstream(out + "/27-01-02-265.jpg", std::ios::binary).flush();
  StartAndScan();
  Click(ControlId::StartAbort);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }));
  EXPECT_EQ(modals.messages,
            std::vector<std::string>{"前回の変換で書きかけのまま残ったファイルを1個削除しました"});
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_FALSE(std::filesystem::exists(out + "/27-01-02-265.jpg"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1) << "the one picture";
}

// The card's own folder as the output folder, here through a link: one message, no run, the
// card as it was.
TEST_F(FormTest, AnOutputFolderThatIsTheInputFolderIsRefusedOnce) {
  const std::string link = root / "link";
  std::filesystem::create_directory_symlink(card, link);
  WriteProfile({}, "Input=" + card + "\nOutput=" + link + "\n");
  AddPicture("a.jpg");
  AddPicture("b.jpg");
  StartAndScan();
  Click(ControlId::StartAbort);
  EXPECT_FALSE(view().run().running());
  EXPECT_EQ(modals.messages,
            std::vector<std::string>{"変換ファイルの格納フォルダが、画像のあるフォルダと同じです。"
                                     "別のフォルダを選んでください"});
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "変換開始");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(card), {}), 2);
}

// 500 pictures into a folder with room for 192 gave 308 boxes, none saying why: now the first
// failed write's box gives the system's reason and how many were not converted, and the run ends.
TEST_F(FormTest, AFullDiskEndsTheRunAfterOneMessageThatSaysWhy) {
  const SmallDisk disk(out, 16);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
  WriteProfile();
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) AddPicture(name, 640, 480);
  StartAndScan();
  Click(ControlId::StartAbort);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }));
  ASSERT_EQ(modals.messages.size(), 1u);
  const std::string& message = modals.messages[0];
  EXPECT_TRUE(message.starts_with("J６iファイル【" + out + "/")) << message;
  EXPECT_TRUE(message.ends_with("】を作成できませんでした\n" + std::string(std::strerror(ENOSPC)) +
                                "\n変換を中止しました。残りの3個の画像は変換されていません"))
      << message;
  EXPECT_EQ(ToStd(WithoutMnemonic(Button(ControlId::StartAbort)->text())), "変換開始");
}

}  // namespace
}  // namespace kob::test
