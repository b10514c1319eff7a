// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/jpeg_fixtures.h"
#include "tests/ui/ui_test_support.h"
#include "tests/ui/window_pixels.h"
#include "ui/preview_pane.h"

namespace kob::test {
namespace {

QImage Opaque(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The status overlay is shown over the preview for the whole run with what the run does, and
// hidden at its end. Seen while a message of the run is open, when the run is held.
TEST_F(UiTest, TheStatusOverlayIsOnTheScreenDuringARun) {
  WriteProfile();  // every option off: byte copies
  test::WriteBytes(card + "/a.jpg", {0xFF, 0xD8, 0x00});  // cannot be read: its message opens
  AddPicture("b.jpg", 320, 240);
  AddPicture("c.jpg", 320, 240);
  StartAndScan();
  QWidget* overlay = Control(ControlId::StatusOverlay);
  const QRect area = DeviceRect(*overlay);

  QImage during;  // the screen while the message is open
  QImage drawn;   // the overlay as it paints itself
  std::string text;
  bool visible = false;
  modals.onMessage = [&](const std::string&) {
    visible = overlay->isVisible();
    during = WindowPixels(frame()).copy(area);
    drawn = Opaque(overlay->grab().toImage());
    text = ToStd(qobject_cast<QAbstractButton*>(overlay)->text());
  };
  Click(ControlId::StartAbort);
  ASSERT_TRUE(WaitFor([this] { return !view().run().running(); }));

  ASSERT_FALSE(during.isNull()) << "no message of the run";
  EXPECT_TRUE(visible);
  EXPECT_TRUE(text == "画像出力中" || text == "コピー中") << text;
  // Inside its rounded border the overlay covers its whole rectangle.
  const QRect inside = QRect(QPoint(0, 0), area.size()).adjusted(3, 3, -3, -3);
  EXPECT_TRUE(during.copy(inside) == drawn.copy(inside))
      << "the overlay's text is not on the screen";
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out),
                          std::filesystem::directory_iterator()),
            2);
}

// Fusion frames the focused line on its top and bottom rows. The underscore of "IMG_0100" lies
// on the lowest row of the text's descent: it must be drawn on the highlight, not on its frame.
TEST_F(UiTest, TheSelectedLineShowsItsUnderscoreInsideItsHighlight) {
  WriteProfile();
  AddPicture("IMG_0100.JPG");
  AddPicture("IMG_0101.JPG");
  StartAndScan();  // line 0 selected, the list has the focus
  frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
  QListWidget* list = PictureList();
  ASSERT_EQ(view().windowSystem().PictureSelection(), 0);
  ASSERT_TRUE(list->hasFocus());
  const QImage rows = Opaque(list->viewport()->grab().toImage());
  const QRect selected = list->visualItemRect(list->item(0));
  const QRect plain = list->visualItemRect(list->item(1));
  EXPECT_GE(selected.height(), list->fontMetrics().height() + 2);

  // The underscore in the line that is not selected: the lowest row with ink on the white.
  int underscoreRow = -1;
  std::vector<int> underscoreColumns;
  for (int y = plain.bottom(); y >= plain.top() && underscoreRow < 0; --y) {
    for (int x = plain.left(); x <= plain.right(); ++x) {
      if (Grey(rows, x, y) < 230) underscoreColumns.push_back(x);
    }
    if (!underscoreColumns.empty()) underscoreRow = y - plain.top();
  }
  ASSERT_GE(underscoreRow, 0);
  EXPECT_GT(underscoreRow, list->fontMetrics().ascent()) << "no ink below the baseline";

  // The same row of the selected line: inside the highlight, lighter than the highlight beside it.
  const int y = selected.top() + underscoreRow;
  EXPECT_GT(y, selected.top());
  EXPECT_LT(y, selected.bottom()) << "the underscore lies on the focus frame's bottom row";
  const int highlight = Grey(rows, selected.left() + 1, selected.center().y());
  for (const int x : underscoreColumns) {
    EXPECT_GT(Grey(rows, x, y), highlight + 20) << "column " << x;
  }
}

// What the quality box shows once the user has left it is the entry the run uses, whichever way
// the focus leaves it.
TEST_F(UiTest, TheQualityBoxShowsItsSelectedEntryAgainWhenTheFocusLeavesIt) {
  WriteProfile({"DoQuality=1", "Quality=4"});  // "75"
  Start();
  auto* quality = DropDown(ControlId::QualityList);
  auto* input = qobject_cast<QLineEdit*>(Control(ControlId::InputFolder));
  frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
  const auto clickInto = [this](QWidget* widget) {
    QTest::mouseClick(frame().windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(&frame(), widget->rect().center()));
  };
  const struct {
    const char* how;
    std::function<void()> leave;
  } ways[] = {
      {"a click into another field", [&] { clickInto(input); }},
      {"Tab", [&] { QTest::keyClick(frame().windowHandle(), Qt::Key_Tab); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    clickInto(quality->lineEdit());
    ASSERT_TRUE(quality->hasFocus());
    QTest::keyClick(frame().windowHandle(), Qt::Key_A, Qt::ControlModifier);
    for (const char digit : {'9', '9'}) QTest::keyClick(frame().windowHandle(), digit);
    EXPECT_EQ(ToStd(quality->currentText()), "99") << "the box takes typing";
    way.leave();
    EXPECT_FALSE(quality->hasFocus());
    EXPECT_EQ(quality->currentIndex(), 4);
    EXPECT_EQ(ToStd(quality->currentText()), "75");
  }
}

// The pane reaches the form's bottom, which is the window's: its last row and its corners take a
// right-click as the rest of it does, and the column just left of its left edge does not.
TEST_F(UiTest, ARightClickOnThePanesBottomEdgeAsksToDelete) {
  WriteProfile();
  AddPicture("a.jpg");
  StartAndScan();
  auto* scroller = qobject_cast<QScrollArea*>(view().parentWidget()->parentWidget());
  ASSERT_NE(scroller, nullptr);
  EXPECT_EQ(view().size(), scroller->viewport()->size());
  frame().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));

  const QRect pane = view().previewPane()->geometry();
  const int bottom = pane.y() + pane.height();
  const int right = pane.x() + pane.width();
  const struct {
    int x, y;
    bool asks;
  } clicks[] = {{pane.x(), bottom - 1, true}, {pane.center().x(), bottom - 1, true},
                {right - 1, bottom - 1, true}, {pane.x() - 1, pane.center().y(), false}};
  ASSERT_EQ(bottom, view().height()) << "the pane ends at the form's bottom";
  int others = 0;  // beside the pane the right-click opens the other settings
  modals.onOther = [&others](QWidget& modal) {
    ++others;
    modal.close();
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(testing::Message() << click.x << "," << click.y);
    const int asked = modals.confirmCount;  // the question is answered inside the press
    QTest::mouseClick(frame().windowHandle(), Qt::RightButton, {},
                      view().mapTo(&frame(), QPoint(click.x, click.y)));
    EXPECT_EQ(modals.confirmCount, asked + (click.asks ? 1 : 0));
  }
  EXPECT_EQ(PictureList()->count(), 1) << "every question was answered No";
  EXPECT_EQ(others, 1);

  // A window smaller than the form scrolls it, the form keeping the template's size.
  frame().resize(300, 200);
  ASSERT_TRUE(WaitFor([&] { return scroller->verticalScrollBar()->isVisible(); }));
  EXPECT_EQ(view().size(), view().minimumSize());
}

}  // namespace
}  // namespace kob::test
