// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "batch/conversion.h"
#include "batch/output_naming.h"
#include "batch/run_options.h"
#include "batch/source_list.h"
#include "platform/file_system.h"
#include "platform/user_messages.h"

namespace kob {

struct BatchPicture {
  std::string sourcePath;
  PictureDate date;
};
std::vector<BatchPicture> PicturesOf(const SourceList& list);
// The entries from index first to the last.
std::vector<BatchPicture> PicturesOf(const SourceList& list, int first);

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
  // Not written, and the output folder no longer exists (its card or disk taken out).
  bool outputGone = false;
  std::vector<std::string> messages;  // the system's messages for this picture, in order
  // What was left out of it or made up (EXIF ignored, data that ended early), one reason each,
  // for the driver to tell in one line with the picture's name.
  std::vector<std::string> warnings;
  // Why it was not written, for a driver that says more than the system's messages:
  PrepareRefusal refusal;   // tooLarge: more pixels than the buffers hold
  int writeError = 0;       // the errno of the failed write, 0 when none is known
  bool sourceUnreadable = false;  // the byte copy could not read the source (not the create)
  // The name was the fallback of a date whose every number is taken, and it was taken too.
  bool namesUsedUp = false;
};

struct BatchSummary {
  int written = 0;
  int fromDamagedData = 0;  // of those written
  int failed = 0;
  // Left when a stop was requested or the input folder was found gone; with the folder gone, the
  // pictures under way that failed only for that are counted here and their reports not handed on.
  int notConverted = 0;
  bool inputGone = false;  // the run ended because the input folder had gone
  // The run ended because a write found the output folder full, read-only or gone (its errno:
  // ENOSPC, EDQUOT, EROFS, or what the write met where the folder was); the pictures under way
  // that failed for the same are not handed on.
  int outputError = 0;
};

// A write that failed for want of room, because the folder became read-only or because it is
// gone: every later one would fail the same way.
bool EndsTheRun(const PictureReport& report);

// A program text (its Japanese source) in the language of the messages; called on any thread.
using Translation = KeptMessages::Translation;

class RunState;

// The run of many pictures on one thread per buffer set. A picture is named, in list order, as
// soon as it and every picture before it are prepared, so the names (and so the bytes) are those
// of a single run whatever the number of threads; a picture that cannot be read takes no name.
// The writer never replaces a file: a name taken meanwhile is reported. Once a picture cannot be
// read and its folder no longer exists (a card taken out), no further picture is started, and of
// the pictures under way that failed for that only the first report is handed on; so too once a
// write finds the output folder full, read-only or gone (EndsTheRun).
//
// The threads start with the object; its destruction stops the run and waits for the pictures
// under way, each written whole or not at all.
class BatchRun {
 public:
  // files is used by every thread at once. stopRequested (may be null), once set, stops the run
  // as Stop does; a signal handler can set it.
  BatchRun(std::vector<BatchPicture> pictures, BatchSettings settings,
           std::span<const std::unique_ptr<WorkBuffers>> buffers, OutputNaming& naming,
           FileSystem& files, Translation translate,
           const std::atomic<bool>* stopRequested = nullptr);
  ~BatchRun();
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // No picture is started after it; those under way finish.
  void Stop();
  // While held no picture is started (a message is open); those under way go on.
  void Hold(bool held);

  // The reports finished since the last call that come next in list order.
  std::vector<PictureReport> TakeReports();
  // Waits until TakeReports has a report or the end to hand on, or a picture has finished since
  // it last ran, or timeout has passed; false after the timeout.
  bool WaitForChange(std::chrono::milliseconds timeout);

  int total() const;
  int startedCount() const;
  int doneCount() const;  // finished, in any order
  // What the picture last started is doing: "画像出力中", "彩度変換中" or "コピー中"; empty
  // before any picture is written.
  std::string status() const;
  // Every thread has ended and every report has been taken.
  bool Ended() const;
  // Final once Ended().
  BatchSummary summary() const;

 private:
  void Convert(WorkBuffers& buffers);

  std::vector<BatchPicture> pictures_;
  BatchSettings settings_;
  FileSystem& files_;
  Translation translate_;
  const std::atomic<bool>* stopRequested_;
  std::unique_ptr<RunState> state_;
  std::vector<std::jthread> threads_;
};

struct BatchCallbacks {
  std::function<void(const PictureReport&)> report;  // in list order, on the calling thread
  std::function<void(int done, int total)> progress;  // on the calling thread
  // Once set (by a signal handler), no further picture is started; those under way finish.
  const std::atomic<bool>* stopRequested = nullptr;
};

// A whole run on the calling thread's behalf, until its last picture is done.
BatchSummary RunBatch(std::span<const BatchPicture> pictures, const BatchSettings& settings,
                      std::span<const std::unique_ptr<WorkBuffers>> buffers,
                      const BatchCallbacks& callbacks, FileSystem& files,
                      const Translation& translate);

}  // namespace kob
