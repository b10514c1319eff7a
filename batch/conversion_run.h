// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/conversion.h"
#include "batch/output_naming.h"
#include "batch/source_list.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/window_system.h"
#include "ui/settings/conversion_settings.h"

namespace kob {

// What the run needs of the form beyond the window system: the preview and the settings store.
// The window implements it; the tests record the calls.
class RunHost {
 public:
  virtual ~RunHost() = default;
  virtual void SelectPicture(int index) = 0;           // decode entry index and show it
  virtual void RefreshPreview(bool redrawOnly) = 0;
  virtual void OnBrowseInput() = 0;                    // the input folder button
  virtual void SaveSettings() = 0;                     // pulls the form's texts, writes the profile
  // The preview's flag. Without a reload the pane shows the picture being converted, which
  // sourcePicture holds as stored when orientation (its EXIF one) says it is still to be turned.
  virtual void SetNeedReload(bool needReload, int orientation) = 0;
};

// The conversion run of the form, driven by its 100 ms timer: one step per tick.
class ConversionRun {
 public:
  ConversionRun(WindowSystem& window, FileSystem& files, Clock& clock,
                ConversionSettings& settings, SourceList& list, OutputNaming& naming,
                WorkBuffers& buffers, RunHost& host);

  void OnTimer();
  void OnStartAbort();
  void OnPictureSelChange();

  // Rescans settings.inputFolder into the list and list 1018, and sets nextIndex to 0.
  void ScanPictures();
  bool IsFolderUnchanged() const;
  // A folder exists at path; a trailing "/" is accepted, "/" itself is a folder.
  bool FolderExists(const std::string& path) const;

  // The list has pictures and no run is active, waiting or busy (deletion is allowed).
  bool IsListIdle() const;
  // Asks the next tick to handle a changed selection of 1018 (after a deletion).
  void RequestSelectionChange() { selectionChanged_ = true; }

  // The steps, called by OnTimer only; public for the tests.
  void PrepareStep(int i);
  // False when the write found the output folder full or read-only: the run ends after its one
  // message, which says how many pictures were not converted.
  bool WriteStep(int i);

  bool running() const { return running_; }
  bool prepared() const { return prepared_; }
  bool busy() const { return busy_; }
  int nextIndex() const { return nextIndex_; }
  int preparedIndex() const { return preparedIndex_; }
  bool firstTickDone() const { return firstTickDone_; }
  bool selectionChanged() const { return selectionChanged_; }
  std::optional<std::int64_t> lastWriteDone() const { return lastWriteDone_; }
  // The picture the last prepare step left, nullopt when it was skipped.
  const std::optional<PreparedPicture>& preparedPicture() const { return preparedPicture_; }

 private:
  void EndRun();  // the last picture done, or nothing left to convert: the button reads "変換開始"

  WindowSystem& window_;
  FileSystem& files_;
  Clock& clock_;
  ConversionSettings& settings_;
  SourceList& list_;
  OutputNaming& naming_;
  WorkBuffers& buffers_;
  RunHost& host_;

  bool running_ = false;
  int nextIndex_ = 0;
  bool prepared_ = false;
  int preparedIndex_ = 0;
  bool busy_ = false;
  std::optional<PreparedPicture> preparedPicture_;
  std::optional<std::int64_t> lastWriteDone_;  // whole seconds since 1970 UTC
  bool firstTickDone_ = false;
  bool selectionChanged_ = false;
};

}  // namespace kob
