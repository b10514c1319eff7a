// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QListWidget>

namespace kob {

// Picture list 1018. The Delete key without modifiers asks the form to delete the selected
// picture; every key then keeps its usual meaning in the list. As in the platform's
// single-selection list, the user moves the selection but never takes it away (a click below
// the lines or a click with Ctrl).
class PictureListBox final : public QListWidget {
 public:
  explicit PictureListBox(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
};

}  // namespace kob
