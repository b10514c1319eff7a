// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/conversion.h"
#include "batch/output_naming.h"
#include "batch/source_list.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/window_system.h"
#include "settings/conversion_settings.h"

namespace kob {

// What the run needs of the form beyond the window system: the preview and the settings store.
// The window implements it; the tests record the calls.
class RunHost {
 public:
  virtual ~RunHost() = default;
  virtual void SelectPicture(int index) = 0;           // show entry index in the preview
  virtual void OnBrowseInput() = 0;                    // the input folder button
  virtual void SaveSettings() = 0;                     // pulls the form's texts, writes the profile
};

// The conversion run of the form. The button starts the run of many pictures on worker threads
// with the settings of that moment; the 100 ms timer only shows what it has done: the pictures
// done on the progress bar, the picture last written in the list and the preview, and the
// messages one at a time in list order, during which no picture is started.
class ConversionRun {
 public:
  ConversionRun(WindowSystem& window, FileSystem& files, Clock& clock,
                ConversionSettings& settings, SourceList& list, OutputNaming& naming,
                RunHost& host);
  // Ends a run as the window's exit does: the pictures under way finish.
  ~ConversionRun();
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;

  void OnTimer();
  void OnStartAbort();
  void OnPictureSelChange();

  // Rescans settings.inputFolder into the list and list 1018. A run under way keeps the
  // pictures it started with.
  void ScanPictures();
  bool IsFolderUnchanged() const;
  // A folder exists at path; a trailing "/" is accepted, "/" itself is a folder.
  bool FolderExists(const std::string& path) const;

  // The list has pictures and no run is active (deletion is allowed).
  bool IsListIdle() const;
  // Asks the next tick to handle a changed selection of 1018 (after a deletion).
  void RequestSelectionChange() { selectionChanged_ = true; }

  // The pictures converted at once; kob-batch's default unless told otherwise.
  void SetWorkers(int workers) { workers_ = workers; }
  int workers() const { return workers_; }
  // No picture is started any more, and those under way are waited for: the window's exit.
  void EndAndWait();
  // Waits until the next tick has something of the run to show, or timeout has passed; for
  // whoever drives the ticks (the tests).
  bool WaitForRunProgress(std::chrono::milliseconds timeout);

  bool running() const { return engine_ != nullptr; }
  // "中断" was pressed: the pictures under way finish, then the run ends.
  bool stopping() const { return stopping_; }
  // Pictures started and done by the run under way; 0 without one.
  int startedCount() const;
  int doneCount() const;
  bool firstTickDone() const { return firstTickDone_; }
  bool selectionChanged() const { return selectionChanged_; }

 private:
  void ShowRunProgress();
  // The report's messages as the window shows them: a failed write with its reason.
  std::vector<std::string> MessagesOf(const PictureReport& report) const;
  void ShowMessages(const std::vector<std::string>& messages);
  void EndRun();  // every picture done or dropped: the button reads "変換開始"
  // The line of the run's picture k, while the list still holds it; -1 after a rescan moved it.
  int LineOf(const PictureReport& report) const;

  WindowSystem& window_;
  FileSystem& files_;
  Clock& clock_;
  ConversionSettings& settings_;
  SourceList& list_;
  OutputNaming& naming_;
  RunHost& host_;

  int workers_ = 1;
  std::vector<std::unique_ptr<WorkBuffers>> buffers_;  // one set per worker, taken at the first run
  std::unique_ptr<BatchRun> engine_;
  int firstLine_ = 0;        // the list's line of the run's first picture
  int lastReportedLine_ = -1;
  bool stopping_ = false;
  // A write found the output folder full or read-only: its message waits for the pictures under
  // way, to say how many were left.
  struct EndingWrite {
    int index = 0;
    std::vector<std::string> messages;
    std::vector<std::string> later;  // of the pictures after it, in list order
    int writtenAfter = 0;
  };
  std::optional<EndingWrite> ending_;
  bool showingMessages_ = false;  // a message of the run is open: its nested ticks wait
  std::optional<std::int64_t> lastWriteDone_;  // whole seconds since 1970 UTC
  bool firstTickDone_ = false;
  bool selectionChanged_ = false;
};

}  // namespace kob
