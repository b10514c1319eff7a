// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/form_style.h"

#include <algorithm>

#include <QListWidget>
#include <QPainter>
#include <QRegion>
#include <QStyleOptionComplex>
#include <qdrawutil.h>

namespace kob {

namespace {

constexpr int kArrowWidth = 13;  // pixels, as the platform's drop-down button
constexpr int kFrame = 2;
constexpr int kItemFocusFrame = 1;  // pixels: the focus frame on a list line's top and bottom rows

}  // namespace

FormStyle::FormStyle() = default;  // over the application's own style

QRect FormStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                SubControl subControl, const QWidget* widget) const {
  if (control == CC_ComboBox) return ComboBoxRect(option, subControl, widget);
  if (control == CC_GroupBox) return GroupBoxRect(option, subControl, widget);
  return QProxyStyle::subControlRect(control, option, subControl, widget);
}

void FormStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
  if (control == CC_GroupBox && qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
    DrawGroupBox(option, painter, widget);
    return;
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void FormStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
  if (element == PE_Frame && qobject_cast<const QListWidget*>(widget) != nullptr) {
    // The style strokes the frame on the rectangle's edge, half of the line outside it; at a
    // fractional screen scale that half is cut off and the view's children cover the rest.
    // Half a pixel inwards the whole line lies on the frame's own pixels.
    painter->save();
    painter->translate(0.5, 0.5);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    painter->restore();
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize FormStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                  const QSize& size, const QWidget* widget) const {
  QSize contents = QProxyStyle::sizeFromContents(type, option, size, widget);
  if (type == CT_ItemViewItem && qobject_cast<const QListWidget*>(widget) != nullptr) {
    contents.rheight() += 2 * kItemFocusFrame;
  }
  return contents;
}

int FormStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
  // Not a menu laid over the box, which ignores the list's height of the template.
  if (hint == SH_ComboBox_Popup) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect FormStyle::ComboBoxRect(const QStyleOptionComplex* option, SubControl subControl,
                              const QWidget* widget) const {
  const QRect box = option->rect;
  switch (subControl) {
    case SC_ComboBoxArrow:
      return visualRect(option->direction, box,
                        QRect(box.right() - kFrame - kArrowWidth + 1, box.top() + kFrame,
                              kArrowWidth, box.height() - 2 * kFrame));
    case SC_ComboBoxEditField:
      return visualRect(option->direction, box,
                        QRect(box.left() + kFrame + 1, box.top() + kFrame,
                              box.width() - 2 * kFrame - kArrowWidth - 1,
                              box.height() - 2 * kFrame));
    default:
      return QProxyStyle::subControlRect(CC_ComboBox, option, subControl, widget);
  }
}

// The platform's group box: the title on the top line, one character width in from the left or
// centred, and the frame's top line through the middle of the title's height.
QRect FormStyle::GroupBoxRect(const QStyleOptionComplex* option, SubControl subControl,
                              const QWidget* widget) const {
  const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (group == nullptr) return QProxyStyle::subControlRect(CC_GroupBox, option, subControl, widget);
  const QRect box = option->rect;
  const int textHeight = option->fontMetrics.height();
  switch (subControl) {
    case SC_GroupBoxFrame:
      return box.adjusted(0, textHeight / 2, 0, 0);
    case SC_GroupBoxLabel: {
      const int indent = option->fontMetrics.averageCharWidth();
      const int width = std::min(box.width() - 2 * indent,
                                 option->fontMetrics.horizontalAdvance(group->text) + 4);
      const int left = (group->textAlignment & Qt::AlignHCenter)
                           ? box.left() + (box.width() - width) / 2
                           : box.left() + indent;
      return visualRect(option->direction, box, QRect(left, box.top(), width, textHeight));
    }
    case SC_GroupBoxContents:
      return box.adjusted(kFrame, textHeight, -kFrame, -kFrame);
    default:
      return QProxyStyle::subControlRect(CC_GroupBox, option, subControl, widget);
  }
}

void FormStyle::DrawGroupBox(const QStyleOptionComplex* option, QPainter* painter,
                             const QWidget* widget) const {
  const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  const QRect label = GroupBoxRect(option, SC_GroupBoxLabel, widget);
  painter->save();
  QRegion around(option->rect);
  if (!group->text.isEmpty()) around -= QRegion(label);
  painter->setClipRegion(around);
  // An etched line: a dark one with a light one beside it.
  qDrawShadeRect(painter, GroupBoxRect(option, SC_GroupBoxFrame, widget), option->palette, true,
                 1, 0);
  painter->restore();
  if (!group->text.isEmpty()) {
    drawItemText(painter, label, Qt::AlignCenter | Qt::TextShowMnemonic, option->palette,
                 (option->state & State_Enabled) != 0, group->text, QPalette::WindowText);
  }
}

}  // namespace kob
