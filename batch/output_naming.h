// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <functional>
#include <string>

#include "batch/source_list.h"
#include "platform/file_system.h"

namespace kob {

// The names of the files a run writes: the six patterns of list 1023 or a typed prefix, with a
// counter (or a time field) that skips every name already taken in the output folder.
class OutputNaming {
 public:
  // The full path for a picture of date. The counter restarts at 1 whenever the base (folder and
  // pattern part) differs, ignoring case, from the previous call's. When every number is taken
  // the fallback base + "xxx.jpg" (or "xx.jpg") is returned untested: the writer never replaces
  // a file, so a taken fallback is reported when it is written.
  std::string MakeOutputName(const PictureDate& date, const std::string& outputFolder,
                             const std::string& prefix, const FileSystem& files);
  // The same with the existence test given: kob-batch also counts names it has handed out.
  std::string MakeOutputName(const PictureDate& date, const std::string& outputFolder,
                             const std::string& prefix,
                             const std::function<bool(const std::string&)>& taken);

  int nameCounter = 1;
  std::string lastNameBase;
  // The last name given was the fallback: every number of its date (or base) is taken.
  bool namesUsedUp = false;
};

}  // namespace kob
