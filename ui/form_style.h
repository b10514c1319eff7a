// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QProxyStyle>

namespace kob {

// The platform's look where the template's sizes need it: a drop-down of 32 dialog units shows
// "1.00" beside its arrow, so the arrow and the frame of a drop-down are kept narrow; a
// drop-down's list opens below it, no higher than its template rectangle, and scrolls; a group
// box's frame runs through the middle of its title, so the controls placed just below the title
// lie inside the frame, not across its top line. A list's frame lies inside its rectangle at
// every screen scale, and a list's line leaves a pixel above and below its text for the focus
// frame, so that the descenders and underscores of the selected line stay in its highlight.
class FormStyle final : public QProxyStyle {
 public:
  FormStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl subControl, const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;

 private:
  QRect ComboBoxRect(const QStyleOptionComplex* option, SubControl subControl,
                     const QWidget* widget) const;
  QRect GroupBoxRect(const QStyleOptionComplex* option, SubControl subControl,
                     const QWidget* widget) const;
  void DrawGroupBox(const QStyleOptionComplex* option, QPainter* painter,
                    const QWidget* widget) const;
};

}  // namespace kob
