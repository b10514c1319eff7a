// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QListWidget>

namespace kob {

// Picture list 1018. The Delete key without modifiers asks the form to delete the selected
// picture; every key then keeps its usual meaning in the list. As in the platform's
// single-selection list, the user moves the selection but never takes it away (a click below
// the lines or a click with Ctrl).
// A selection set by the program while the list has the focus moves the selection only (see
// SelectWithoutFocusEvent); the current line catches up at the user's next key or focus-in, so
// that the keys go on from the line the user sees selected.
class PictureListBox final : public QListWidget {
 public:
  explicit PictureListBox(QWidget* parent);

  // Selects line index alone; the current line, whose change is the focus event a screen reader
  // reads, moves with it only while the list has no focus.
  void SelectWithoutFocusEvent(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;

 private:
  void CurrentToSelection();
};

}  // namespace kob
