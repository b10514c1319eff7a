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
  int failed = 0;
  int notStarted = 0;  // left when a stop was requested
};

// Converts the pictures on one thread per buffer set. A picture is named, in list order, as soon
// as it and every picture before it are prepared, so the names (and so the bytes) are those of a
// single run whatever the number of threads; a picture that cannot be read takes no name, as in
// the window's run. The writer never replaces a file: a name taken meanwhile is reported.
BatchSummary RunBatch(std::span<const BatchPicture> pictures, const BatchSettings& settings,
                      std::span<const std::unique_ptr<WorkBuffers>> buffers,
                      const BatchCallbacks& callbacks);

}  // namespace kob
