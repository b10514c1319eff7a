// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/run_options.h"

namespace kob {

BatchSettings MakeBatchSettings(const ConversionSettings& settings, const WindowSystem& window) {
  const FormValues values = ReadFormValues(window);
  BatchSettings batch;
  batch.outputFolder = settings.outputFolder;
  batch.prefix = settings.prefix;
  batch.prepare.doGamma = settings.doGamma != 0;
  batch.prepare.gammaRed = values.gammaRed;
  batch.prepare.gammaGreen = values.gammaGreen;
  batch.prepare.gammaBlue = values.gammaBlue;
  batch.prepare.doResize = settings.doResize != 0;
  batch.prepare.targetWidth = values.targetWidth;
  batch.prepare.autoRotate = settings.autoRotate != 0;
  batch.prepare.keepExif = settings.keepExif != 0;
  batch.prepare.willReencode =
      settings.doGamma != 0 || settings.doSaido != 0 || settings.doQuality != 0;
  batch.write.doGamma = settings.doGamma != 0;
  batch.write.doSaido = settings.doSaido != 0;
  batch.write.doQuality = settings.doQuality != 0;
  batch.write.texts = CommentTexts(values.texts, batch.write.doGamma, batch.write.doSaido,
                                   batch.write.doQuality);
  batch.write.keepExif = settings.keepExif != 0;
  batch.write.keepLocation = settings.keepLocation != 0;
  return batch;
}

}  // namespace kob
