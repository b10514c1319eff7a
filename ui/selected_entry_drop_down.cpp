// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/selected_entry_drop_down.h"

#include <QFocusEvent>
#include <QString>

namespace kob {

// Puts the selected entry's text back into the edit field once the base class has handled the loss
// of focus; without a selection the field becomes empty.
SelectedEntryDropDown::SelectedEntryDropDown(QWidget* parent) : QComboBox(parent) {}

void SelectedEntryDropDown::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  if (!isEditable() || event->reason() == Qt::PopupFocusReason) return;
  const int selected = currentIndex();
  setEditText(selected >= 0 ? itemText(selected) : QString());
}

}  // namespace kob
