// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QDialog>

#include "settings/conversion_settings.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace kob {

// "その他の設定": the options that the form of the first cameras has no place for (turning
// pictures upright, the kept EXIF and its location, where the date comes from, the largest
// picture decoded), shown with the values of settings and given back by Apply after OK.
class MoreSettingsDialog final : public QDialog {
 public:
  MoreSettingsDialog(const ConversionSettings& settings, QWidget* parent);

  // The dialog's values into settings (the other fields stay as they are).
  void Apply(ConversionSettings& settings) const;

  QCheckBox* autoRotate() const { return autoRotate_; }
  QCheckBox* keepExif() const { return keepExif_; }
  QCheckBox* keepLocation() const { return keepLocation_; }
  QComboBox* dateSource() const { return dateSource_; }
  QSpinBox* maxPixel() const { return maxPixel_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QCheckBox* autoRotate_;
  QCheckBox* keepExif_;
  QCheckBox* keepLocation_;
  QComboBox* dateSource_;  // entry 0: the date taken (DateSource=1), entry 1: the file's time
  QSpinBox* maxPixel_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace kob
