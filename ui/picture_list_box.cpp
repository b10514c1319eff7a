// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/picture_list_box.h"

#include <QKeyEvent>

#include "ui/kob_view.h"

namespace kob {

// Lets the selected line and Qt's current line differ for a while, and joins them again before the
// user's input is handled. SelectWithoutFocusEvent may leave the current line behind; the key and
// focus handlers therefore call CurrentToSelection before the base class acts.
PictureListBox::PictureListBox(QWidget* parent) : QListWidget(parent) {}

void PictureListBox::SelectWithoutFocusEvent(int index) {
  const QModelIndex line = model()->index(index, 0);
  if (hasFocus()) {
    selectionModel()->select(line, QItemSelectionModel::ClearAndSelect);
  } else {
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  }
}

void PictureListBox::CurrentToSelection() {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  if (selected.isEmpty() || selected.front() == currentIndex()) return;
  selectionModel()->setCurrentIndex(selected.front(), QItemSelectionModel::NoUpdate);
}

void PictureListBox::focusInEvent(QFocusEvent* event) {
  CurrentToSelection();
  QListWidget::focusInEvent(event);
}

void PictureListBox::keyPressEvent(QKeyEvent* event) {
  CurrentToSelection();
  // Shift+Delete is "cut" and Ctrl+Delete no deletion either: only the key alone asks (the
  // keypad's Del is the same key).
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (event->key() == Qt::Key_Delete && plain) {
    if (CKobView* view = CKobView::instance()) view->DeletePicture();
  }
  QListWidget::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags PictureListBox::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  // A click below the last line arrives with an invalid index; NoUpdate keeps the selection.
  if (!index.isValid()) return QItemSelectionModel::NoUpdate;
  const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
  // Ctrl with a click on the selected line would deselect it; selecting it again instead keeps one
  // line selected.
  if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
    return QItemSelectionModel::ClearAndSelect;
  }
  return command;
}

}  // namespace kob
