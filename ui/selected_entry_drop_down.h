// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QComboBox>

namespace kob {

// An editable drop-down of which only the selected entry counts: a typed text lasts while the box
// has the focus, and when the focus leaves it (for another control or window, not for its own open
// list) the box shows its selected entry again, so that what it shows is what is used.
class SelectedEntryDropDown final : public QComboBox {
 public:
  explicit SelectedEntryDropDown(QWidget* parent);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace kob
