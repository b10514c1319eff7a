// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

#include "batch/conversion.h"
#include "platform/window_system.h"
#include "settings/conversion_settings.h"

namespace kob {

// What one run does to every picture, fixed before the first one: the settings and the lists'
// selected texts. The window and kob-batch both take it from here, so that an option reaches
// the two programs' pictures the same way.
struct BatchSettings {
  std::string outputFolder;
  std::string prefix;
  PrepareOptions prepare;
  WriteOptions write;
  // Every picture read and named as the run would, none written: the pictures that cannot be
  // read take no name, so the names are those the run would give.
  bool dryRun = false;
  // For a dry run: the errno a new file in the output folder met when the folder was tried, 0 when
  // it can be written. Every named picture is then reported as the run's failed write would be.
  int outputFolderError = 0;
};

// The options of every picture of a run from the settings and the lists' selected lines.
BatchSettings MakeBatchSettings(const ConversionSettings& settings, const WindowSystem& window);

}  // namespace kob
