// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "batch/conversion.h"
#include "batch/source_list.h"
#include "platform/window_system.h"
#include "ui/settings/conversion_settings.h"

namespace kob {

// What one run of kob-batch does to every picture, fixed before the first one: the settings and
// the lists' selected texts as the window's steps read them.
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
BatchSettings MakeBatchSettings(const ConversionSettings& settings, const WindowSystem& window);

struct BatchPicture {
  std::string sourcePath;
  PictureDate date;
};
std::vector<BatchPicture> PicturesOf(const SourceList& list);

// The end of one picture, handed on in list order.
struct PictureReport {
  int index = 0;
  std::string sourcePath;
  std::string outputPath;  // empty when the picture got no name (it could not be read)
  bool written = false;
  // Written, but the decoder warned (data that ended early): part of the picture is made up.
  bool fromDamagedData = false;
  // Not written, and the folder of the picture no longer exists (a card taken out).
  bool inputGone = false;
  std::vector<std::string> messages;  // the system's messages for this picture, in order
};

struct BatchCallbacks {
  std::function<void(const PictureReport&)> report;  // in list order, on the calling thread
  std::function<void(int done, int total)> progress;  // on the calling thread
  // Once set (by a signal handler), no further picture is started; those under way finish.
  const std::atomic<bool>* stopRequested = nullptr;
};

struct BatchSummary {
  int written = 0;
  int fromDamagedData = 0;  // of those written
  int failed = 0;
  // Left when a stop was requested or the input folder was found gone; with the folder gone, the
  // pictures under way that failed only for that are counted here and their reports not handed on.
  int notConverted = 0;
  bool inputGone = false;  // the run ended because the input folder had gone
};

// Converts the pictures on one thread per buffer set. A picture is named, in list order, as soon
// as it and every picture before it are prepared, so the names (and so the bytes) are those of a
// single run whatever the number of threads; a picture that cannot be read takes no name, as in
// the window's run. The writer never replaces a file: a name taken meanwhile is reported. As in
// the window's run, once a picture cannot be read and its folder no longer exists, no further
// picture is started; the one report of that is handed on, not one for every picture left.
BatchSummary RunBatch(std::span<const BatchPicture> pictures, const BatchSettings& settings,
                      std::span<const std::unique_ptr<WorkBuffers>> buffers,
                      const BatchCallbacks& callbacks);

}  // namespace kob
