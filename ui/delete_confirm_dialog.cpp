#include "ui/delete_confirm_dialog.h"

#include <QPushButton>

#include "ui/control_factory.h"
#include "ui/fonts.h"

namespace kob {

DeleteConfirmDialog::DeleteConfirmDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("確認"));
  setFont(DialogFont());
  const DialogBaseUnits base = BaseUnitsOf(font());
  setFixedSize(DialogXToPixels(kConfirmWidthDu, base), DialogYToPixels(kConfirmHeightDu, base));
  CreateControls(kConfirmTemplate, this, base);

  yes_ = findChild<QPushButton*>(QStringLiteral("1"));
  no_ = findChild<QPushButton*>(QStringLiteral("2"));
  for (QPushButton* button : {yes_, no_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
  connect(no_, &QPushButton::clicked, this, &QDialog::reject);
  no_->setFocus();
}

bool DeleteConfirmDialog::Ask() { return exec() == QDialog::Accepted; }

}  // namespace kob
