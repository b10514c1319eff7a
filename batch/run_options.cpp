// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/run_options.h"

namespace kob {

// Gathers the options of a run into one BatchSettings value. Folder, prefix and switches come from
// settings; gamma values, target width and comment texts come from the window through
// ReadFormValues. The dry-run members keep their defaults.
BatchSettings MakeBatchSettings(const ConversionSettings& settings, const WindowSystem& window) {
  const FormValues values = ReadFormValues(window);
  BatchSettings batch;
  batch.outputFolder = settings.outputFolder;
  batch.prefix = settings.prefix;
  batch.prepare.doGamma = settings.doGamma;
  batch.prepare.gammaRed = values.gammaRed;
  batch.prepare.gammaGreen = values.gammaGreen;
  batch.prepare.gammaBlue = values.gammaBlue;
  batch.prepare.doResize = settings.doResize;
  batch.prepare.targetWidth = values.targetWidth;
  batch.prepare.autoRotate = settings.autoRotate;
  batch.prepare.keepExif = settings.keepExif;
  // Resizing does not count here: with doResize as the only switch on, this stays false.
  batch.prepare.willReencode =
      settings.doGamma || settings.doSaido || settings.doQuality;
  batch.write.doGamma = settings.doGamma;
  batch.write.doSaido = settings.doSaido;
  batch.write.doQuality = settings.doQuality;
  // Reads the three switches back from batch.write, so they must be assigned first.
  batch.write.texts = CommentTexts(values.texts, batch.write.doGamma, batch.write.doSaido,
                                   batch.write.doQuality);
  batch.write.keepExif = settings.keepExif;
  batch.write.keepLocation = settings.keepLocation;
  return batch;
}

}  // namespace kob
