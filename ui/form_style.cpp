#include "ui/form_style.h"

#include <QStyleOptionComplex>

namespace kob {

namespace {

constexpr int kArrowWidth = 13;  // pixels, as the platform's drop-down button
constexpr int kFrame = 2;

}  // namespace

FormStyle::FormStyle() = default;  // over the application's own style

QRect FormStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                SubControl subControl, const QWidget* widget) const {
  if (control != CC_ComboBox) {
    return QProxyStyle::subControlRect(control, option, subControl, widget);
  }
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
      return QProxyStyle::subControlRect(control, option, subControl, widget);
  }
}

}  // namespace kob
