#pragma once

#include <QDialog>

class QPushButton;

namespace kob {

// Dialog template 132: "このファイルを消去しますか？" with "はい(&Y)" and "いいえ(&N)". Neither
// button is a default button, so Enter answers nothing; yes comes only from "はい(&Y)" (a click,
// Space on it, or Alt+Y). Escape and the close box answer no. The focus starts on "いいえ(&N)".
class DeleteConfirmDialog final : public QDialog {
 public:
  explicit DeleteConfirmDialog(QWidget* parent);

  // Runs the dialog modally; true for yes.
  bool Ask();

  QPushButton* yesButton() const { return yes_; }
  QPushButton* noButton() const { return no_; }

 private:
  QPushButton* yes_ = nullptr;
  QPushButton* no_ = nullptr;
};

}  // namespace kob
