#pragma once

#include <QProxyStyle>

namespace kob {

// The platform's look where the template's sizes need it: a drop-down of 32 dialog units shows
// "1.00" beside its arrow, so the arrow and the frame of a drop-down are kept narrow.
class FormStyle final : public QProxyStyle {
 public:
  FormStyle();

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl subControl, const QWidget* widget) const override;
};

}  // namespace kob
