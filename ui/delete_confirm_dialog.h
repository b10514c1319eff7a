// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kob {

// Dialog template 132: "このファイルを消去しますか？" with "はい(&Y)" and "いいえ(&N)". Neither
// button is a default button: Enter presses the focused one, so yes comes only from "はい(&Y)" (a
// click, Space or Enter on it, Alt+Y, or Y alone while a button has the focus, as the platform's
// mnemonics work). Escape, the close box, N and Alt+N answer no. The focus starts on "いいえ(&N)"
// and shows its frame however the dialog was opened. The platform's question icon stands left.
// The question stands for the picture the preview shows. When the preview could not show the
// picture to delete (too large, damaged), unshownPicture names it on a line of its own, so that
// nobody deletes one picture while looking at another.
class DeleteConfirmDialog final : public QDialog {
 public:
  explicit DeleteConfirmDialog(QWidget* parent, const QString& unshownPicture = {});

  // Runs the dialog modally; true for yes.
  bool Ask();

  QPushButton* yesButton() const { return yes_; }
  QPushButton* noButton() const { return no_; }
  QLabel* unshownPictureLabel() const { return unshown_; }  // null when the preview shows it

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void AddQuestionIcon();

  QPushButton* yes_ = nullptr;
  QPushButton* no_ = nullptr;
  QLabel* unshown_ = nullptr;
};

}  // namespace kob
