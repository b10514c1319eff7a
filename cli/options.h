// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/window_system.h"
#include "settings/conversion_settings.h"

namespace kob {

// The command line of kob-batch: what overrides the profile for one run, and how the run goes.
struct BatchOptions {
  std::optional<std::string> inputFolder;
  std::optional<std::string> outputFolder;
  std::optional<std::string> prefix;  // a pattern of list 1023 or a typed prefix
  std::optional<std::string> profilePath;
  // Entries of the fixed lists; each one given turns its option on.
  std::optional<std::array<int, 3>> gamma;  // red, green, blue
  std::optional<int> saturation;
  std::optional<int> size;
  std::optional<int> quality;
  bool noGamma = false;
  bool noSaturation = false;
  bool noSize = false;
  bool noQuality = false;
  bool noRotate = false;
  bool keepExif = false;
  bool noExif = false;
  bool keepLocation = false;
  std::optional<int> dateSource;  // 0: the file's creation time, 1: the EXIF date taken
  std::optional<std::int32_t> maxPixels;
  int jobs = 1;  // pictures converted at once
  bool dryRun = false;
  bool quiet = false;
};

struct ParseResult {
  std::optional<BatchOptions> options;  // set when the run is to go ahead
  int exitStatus = 0;                   // otherwise: 0 after --help or --version, 2 for an error
};

// Parses argv; help and version texts go to out, usage errors to err.
ParseResult ParseBatchOptions(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err);


// Overrides the loaded settings with the options, in the fields and in the lists of window, which
// the conversion reads its texts from.
void ApplyOptions(const BatchOptions& options, ConversionSettings& settings, WindowSystem& window);

}  // namespace kob
