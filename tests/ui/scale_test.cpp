// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
//
// The form at the screen scale of QT_SCALE_FACTOR, which Qt reads once, when the application
// starts: CTest runs this program once for each factor users set (1, 1.25, 1.5 and 2). At a
// fractional factor a widget's edges fall inside device pixels, where a line stroked on the edge
// loses its outer half and the widget's children cover the inner one.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "tests/ui/window_pixels.h"
#include "ui/main_frame.h"

namespace kob::test {
namespace {

qreal ScaleFactorSet() {
  const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR");
  return factor.isEmpty() ? 1.0 : factor.toDouble();
}

enum class Side { Top, Bottom, Left, Right };
constexpr Side kSides[] = {Side::Top, Side::Bottom, Side::Left, Side::Right};

const char* Name(Side side) {
  switch (side) {
    case Side::Top: return "top";
    case Side::Bottom: return "bottom";
    case Side::Left: return "left";
    case Side::Right: return "right";
  }
  return "";
}

// The outermost device pixel of a rectangle's side at a fraction of the side's length.
QPoint EdgePixel(const QRect& rect, Side side, double along) {
  const int x = rect.left() + static_cast<int>(rect.width() * along);
  const int y = rect.top() + static_cast<int>(rect.height() * along);
  switch (side) {
    case Side::Top: return {x, rect.top()};
    case Side::Bottom: return {x, rect.bottom()};
    case Side::Left: return {rect.left(), y};
    case Side::Right: return {rect.right(), y};
  }
  return {};
}

class ScaleTest : public UiTest {
 protected:
  void SetUp() override {
    WriteProfile();
    AddPicture("IMG_0100.JPG", 320, 240);
    AddPicture("IMG_0101.JPG", 320, 240);
    StartAndScan();
    ASSERT_EQ(frame().devicePixelRatio(), ScaleFactorSet()) << "the window is not drawn scaled";
    QTest::qWait(1);  // the paints the first tick asked for
    pixels = WindowPixels(frame());
    ASSERT_FALSE(pixels.isNull());
    background = qGray(view().palette().color(QPalette::Window).rgb());
  }

  QImage pixels;
  int background = 0;
};

// The list's frame on all four sides, every pixel of it: darker than both the form around it and
// the white inside it.
TEST_F(ScaleTest, ThePictureListsFrameIsWholeOnItsFourSides) {
  QListWidget* list = PictureList();
  const QRect rect = DeviceRect(*list);
  const int inside = qGray(list->palette().color(QPalette::Base).rgb());
  const int darkest = std::min(background, inside) - 20;
  for (const Side side : kSides) {
    SCOPED_TRACE(Name(side));
    const bool across = side == Side::Top || side == Side::Bottom;
    const int length = across ? rect.width() : rect.height();
    int missing = 0;
    for (int i = 1; i + 1 < length; ++i) {
      const QPoint at = EdgePixel(rect, side, static_cast<double>(i) / length);
      if (Grey(pixels, at.x(), at.y()) > darkest) ++missing;
    }
    EXPECT_EQ(missing, 0) << "pixels of the frame not drawn, of " << length;
  }
}

// Every control with an outline shows it on each side where no other control covers it: one of
// the device pixels its edge runs through (the outermost whole one, or the one it cuts, which the
// widget may paint) is not the form's background. A group box's top line runs through its title,
// below its top edge.
TEST_F(ScaleTest, EveryControlShowsItsOutlineOnEachSide) {
  std::vector<QWidget*> opaque;
  for (QWidget* widget : view().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!widget->isVisible() || qobject_cast<QLabel*>(widget) != nullptr) continue;
    if (qobject_cast<QGroupBox*>(widget) == nullptr) opaque.push_back(widget);
  }
  const auto covered = [&opaque](const QWidget* widget, const QPoint& at) {
    for (const QWidget* other : opaque) {
      if (other != widget && DeviceRect(*other).contains(at)) return true;
    }
    return false;
  };
  const auto outline = [this](const QPoint& a, const QPoint& b) {
    return std::abs(Grey(pixels, a.x(), a.y()) - background) >= 12 ||
           std::abs(Grey(pixels, b.x(), b.y()) - background) >= 12;
  };
  int checked = 0;
  for (QWidget* widget : view().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!widget->isVisible() || qobject_cast<QLabel*>(widget) != nullptr) continue;
    const bool group = qobject_cast<QGroupBox*>(widget) != nullptr;
    const QRect whole = DeviceRect(*widget);
    const QRect painted = PaintedRect(*widget);
    for (const Side side : kSides) {
      if (group && side == Side::Top) continue;
      for (const double along : {0.25, 0.5, 0.75}) {
        const QPoint at = EdgePixel(whole, side, along);
        if (covered(widget, at)) continue;
        ++checked;
        EXPECT_TRUE(outline(at, EdgePixel(painted, side, along)))
            << widget->metaObject()->className() << " " << ToStd(widget->objectName()) << ", "
            << Name(side) << " side at " << along;
      }
    }
  }
  EXPECT_GT(checked, 200);  // every side of the two dozen controls, but where one covers another
}

}  // namespace
}  // namespace kob::test
