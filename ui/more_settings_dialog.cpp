// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/more_settings_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/fonts.h"
#include "ui/language.h"
#include "ui/mnemonics.h"
#include "settings/settings_store.h"

namespace kob {

namespace {

// Shows a copy of the settings in widgets and hands the edited values back on request. The
// constructor fills the widgets and ties the two buttons to accept and reject; neither writes a
// setting, so a change takes effect only when the caller runs Apply. These two indexes must match
// the order in which the entries are added, because both the constructor and Apply translate
// through them.
constexpr int kDateTakenEntry = 0;
constexpr int kFileTimeEntry = 1;

}  // namespace

MoreSettingsDialog::MoreSettingsDialog(const ConversionSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      autoRotate_(new QCheckBox(TextWithMnemonic("EXIFの向きに合わせて画像を回転する"), this)),
      keepExif_(new QCheckBox(TextWithMnemonic("EXIF・XMP・ICCプロファイルを残す"), this)),
      keepLocation_(new QCheckBox(TextWithMnemonic("撮影場所（GPS）も残す"), this)),
      dateSource_(new QComboBox(this)),
      maxPixel_(new QSpinBox(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(TextWithMnemonic("キャンセル"), this)) {
  setWindowTitle(TranslatedText("その他の設定"));
  setFont(DialogFont());

  autoRotate_->setChecked(settings.autoRotate);
  keepExif_->setChecked(settings.keepExif);
  keepLocation_->setChecked(settings.keepLocation);
  // The toggled signal fires only on a change, so the starting state is set by hand. Disabling the
  // box leaves its tick alone: Apply can store keepLocation as true while keepExif is false.
  keepLocation_->setEnabled(keepExif_->isChecked());
  connect(keepExif_, &QCheckBox::toggled, keepLocation_, &QWidget::setEnabled);
  // Named before its entries go in: with a screen reader listening, the first entry makes Qt
  // read the drop-down's accessible interface, and an unnamed one is then read by its entry.
  dateSource_->setAccessibleName(TranslatedText("日付"));
  maxPixel_->setAccessibleName(TranslatedText("最大画素数"));
  dateSource_->addItem(TranslatedText("撮影日時（なければファイルの作成日時）"));
  dateSource_->addItem(TranslatedText("ファイルの作成日時"));
  // A stored 0 selects entry 1 and any other value entry 0, so a stored 5 would come back from
  // Apply as 1.
  dateSource_->setCurrentIndex(settings.dateSource == 0 ? kFileTimeEntry : kDateTakenEntry);
  // The range must precede the value: a spin box starts with a maximum of 99 and would clamp a
  // larger setting to it. A stored 0 is raised to 1.
  maxPixel_->setRange(1, kMaxPixelCap);
  maxPixel_->setGroupSeparatorShown(true);
  maxPixel_->setValue(settings.maxPixel);

  auto* fields = new QFormLayout;
  // Given a string, addRow creates the label and makes the field its buddy, so the label's access
  // key moves the focus to the field.
  fields->addRow(TextWithMnemonic("日付"), dateSource_);
  fields->addRow(TextWithMnemonic("最大画素数"), maxPixel_);
  // Read as the form's controls are: by their texts without the access key.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(autoRotate_),
                                  static_cast<QAbstractButton*>(keepExif_),
                                  static_cast<QAbstractButton*>(keepLocation_),
                                  static_cast<QAbstractButton*>(cancel_)}) {
    button->setAccessibleName(WithoutMnemonic(button->text()));
  }
  for (QWidget* field : {static_cast<QWidget*>(dateSource_), static_cast<QWidget*>(maxPixel_)}) {
    QWidget* label = fields->labelForField(field);
    if (label != nullptr) label->setAccessibleName(field->accessibleName());
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(autoRotate_);
  layout->addWidget(keepExif_);
  layout->addWidget(keepLocation_);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  // Keeps the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void MoreSettingsDialog::Apply(ConversionSettings& settings) const {
  settings.autoRotate = autoRotate_->isChecked();
  settings.keepExif = keepExif_->isChecked();
  settings.keepLocation = keepLocation_->isChecked();
  // The inverse of the constructor's choice: index 1 gives 0, index 0 gives 1.
  settings.dateSource = dateSource_->currentIndex() == kFileTimeEntry ? 0 : 1;
  settings.maxPixel = maxPixel_->value();
}

}  // namespace kob
