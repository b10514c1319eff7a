#pragma once

#include <QListWidget>

namespace kob {

// Picture list 1018. The Delete key asks the form to delete the selected picture; every key then
// keeps its usual meaning in the list.
class PictureListBox final : public QListWidget {
 public:
  explicit PictureListBox(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kob
