// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "cli/kob_batch.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/buffer_sets.h"
#include "batch/run_options.h"
#include "batch/source_list.h"
#include "cli/batch_language.h"
#include "cli/console.h"
#include "cli/console_window_system.h"
#include "cli/folder_probe.h"
#include "cli/options.h"
#include "picture/kernel_sets.h"
#include "platform/file_system.h"
#include "platform/path_names.h"
#include "settings/card_folder.h"
#include "settings/profile_store.h"
#include "settings/settings_store.h"

namespace kob {

namespace {

const char kNotCreatable[] = "親フォルダがないため、このフォルダを作成できません";

// Ctrl+C, a closed terminal or pipe, or a kill: the pictures under way are finished, so that no
// temporary file stays behind, and no other is started. A second one ends the process at once.
std::atomic<bool> stopRequested{false};
volatile sig_atomic_t stopSignal = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void OnStopSignal(int signalNumber) {
  if (stopRequested.load() && signalNumber != SIGPIPE) {
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    return;
  }
  stopSignal = signalNumber;
  stopRequested.store(true);
}

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : kStopSignals) sigaction(signalNumber, &action, nullptr);
}

// Ends the process by the signal that stopped the run, as the shell expects of an interrupted
// command.
void EndByStopSignal() {
  const int signalNumber = stopSignal;
  if (signalNumber == 0) return;
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Why the profile was refused: a file that opens but holds something else would otherwise look
// like a matter of permissions.
std::string ProfileProblem(ProfileLoadResult loaded, int cause) {
  if (loaded == ProfileLoadResult::Missing) return std::strerror(ENOENT);
  if (cause == EILSEQ) return "not a profile text (a NUL byte, or bytes that are not UTF-8)";
  if (cause == EFBIG) return "larger than a profile can be (1 MiB)";
  if (cause == EINVAL) return "not a regular file";
  return std::strerror(cause);
}

// The profile fills the settings and the lists; nothing here ever saves it.
bool ReadProfile(const BatchOptions& options, ConversionSettings& settings,
                 ConsoleWindowSystem& window, Console& console) {
  const std::string path = options.profilePath.value_or(DefaultProfilePath());
  ProfileStore profile(path);
  const ProfileLoadResult loaded = profile.Load();
  const int cause = errno;
  if (loaded == ProfileLoadResult::Unreadable ||
      (loaded == ProfileLoadResult::Missing && options.profilePath)) {
    console.PrintMessage("kob-batch: cannot read the profile " + path + ": " +
                         ProfileProblem(loaded, cause));
    return false;
  }
  SettingsStore store(profile);
  store.LoadSettings(settings, window);
  // The window shows the stored texts and converts with what it shows: its pattern drop-down
  // turns a stored beginning of a pattern ("YYMMDD", "yy-mm") into that pattern.
  window.PushTexts(FormTexts{settings.inputFolder, settings.outputFolder, settings.prefix});
  settings.prefix = window.PullTexts().prefix;
  return true;
}

// More pictures than the list holds: the first kMaxPictures in list order were converted, and the
// message names the rest by their number and their first and last, so that the next run can be
// pointed at them. False when nothing was left out.
bool ReportLeftOut(const std::vector<FoundPicture>& found, Console& console) {
  const std::size_t limit = static_cast<std::size_t>(kMaxPictures);
  if (found.size() <= limit) return false;
  const std::size_t leftOut = found.size() - limit;
  std::string message = "kob-batch: the input folder holds " + std::to_string(found.size()) +
                        " pictures, more than " + std::to_string(kMaxPictures) + "; ";
  if (leftOut == 1) {
    message += "the last one in list order was left out: " + found.back().path;
  } else {
    message += "the last " + std::to_string(leftOut) + " in list order were left out, from " +
               found[limit].path + " to " + found.back().path;
  }
  console.PrintMessage(message);
  return true;
}

// The English line after the system's text: what the picture needs and how to give it.
std::string ExplainTooLarge(const PrepareRefusal& refusal, std::int32_t capacity) {
  return "kob-batch: the picture is " + std::to_string(refusal.storedWidth) + " x " +
         std::to_string(refusal.storedHeight) + " pixels and needs MaxPixel=" +
         std::to_string(refusal.pixelsNeeded) + " (now " + std::to_string(capacity) +
         "); raise MaxPixel under [Options] in the profile, or give --max-pixels " +
         std::to_string(refusal.pixelsNeeded);
}

// The English line after the system's message of a failed write: the system's reason. The
// copy's failed read of the source shows the read message instead of the create one.
std::string ExplainFailedWrite(const PictureReport& report) {
  return "kob-batch: cannot " +
         (report.sourceUnreadable ? "read " + report.sourcePath : "write " + report.outputPath) +
         ": " +
         (report.namesUsedUp ? std::string("the names of that date are used up")
                             : std::string(std::strerror(report.writeError)));
}

void PrintReport(const PictureReport& report, bool dryRun, std::int32_t capacity,
                 Console& console) {
  for (const std::string& message : report.messages) console.PrintMessage(message);
  // The reasons the readers and the writer gave, one line for the picture, with its name.
  std::vector<std::string> reasons = report.warnings;
  if (!report.refusal.reason.empty()) reasons.insert(reasons.begin(), report.refusal.reason);
  if (!reasons.empty()) {
    std::string line = "kob-batch: " + report.sourcePath + ": " + reasons.front();
    for (std::size_t i = 1; i < reasons.size(); ++i) line += "; " + reasons[i];
    console.PrintMessage(line);
  }
  if (report.refusal.tooLarge) console.PrintMessage(ExplainTooLarge(report.refusal, capacity));
  if (report.refusal.openError != 0) {
    console.PrintMessage("kob-batch: cannot read " + report.sourcePath + ": " +
                         std::strerror(report.refusal.openError));
  }
  if (report.writeError != 0) console.PrintMessage(ExplainFailedWrite(report));
  if (report.written) {
    console.PrintLine(report.sourcePath + " -> " + report.outputPath);
    // The decoder made up what the data did not hold (grey where it ended): no clean success.
    if (report.fromDamagedData) {
      console.PrintMessage(std::string(dryRun ? "kob-batch: would be written from damaged data: "
                                              : "kob-batch: written from damaged data: ") +
                           report.sourcePath);
    }
    return;
  }
  // Not every message names its picture ("このサイズの…" does not): say which one it was.
  console.PrintMessage(std::string(dryRun ? "kob-batch: would not be written: "
                                          : "kob-batch: not written: ") +
                       report.sourcePath);
}

// Converts the pictures, or with batch.dryRun reads and names them as the conversion would.
int Convert(const std::vector<BatchPicture>& pictures, const BatchSettings& batch, int jobs,
            std::int32_t maxPixel, const std::string& inputFolder, Console& console) {
  if (pictures.empty()) return kExitAllWritten;
  const std::vector<std::unique_ptr<WorkBuffers>> buffers =
      AllocateBufferSets(jobs, static_cast<int>(pictures.size()), maxPixel);
  if (buffers.empty()) {
    console.PrintMessage("kob-batch: not enough memory for pictures of " +
                         std::to_string(kFallbackMaxPixel) + " pixels");
    return kExitSomeFailed;
  }
  BatchCallbacks callbacks;
  const std::int32_t capacity = buffers.front()->sourcePicture.capacity();
  callbacks.report = [&console, &batch, capacity](const PictureReport& report) {
    PrintReport(report, batch.dryRun, capacity, console);
  };
  callbacks.progress = [&console](int done, int total) { console.SetProgress(done, total); };
  callbacks.stopRequested = &stopRequested;
  console.SetProgress(0, static_cast<int>(pictures.size()));
  CatchStopSignals();
  LinuxFileSystem files;
  const BatchSummary summary =
      RunBatch(pictures, batch, buffers, callbacks, files, TranslateBatchText);
  console.EndProgress();
  const std::string total = std::to_string(pictures.size());
  if (summary.notConverted > 0) {
    const std::string why =
        summary.inputGone ? "the input folder " + inputFolder + " is gone; "
        : summary.outputError != 0 && !files.IsFolder(batch.outputFolder)
            ? "the output folder " + batch.outputFolder + " is gone; "
        : summary.outputError != 0
            ? "the output folder " + batch.outputFolder + " takes no more files (" +
                  std::strerror(summary.outputError) + "); "
            : "stopped; ";
    console.PrintMessage("kob-batch: " + why + std::to_string(summary.notConverted) + " of " +
                         total + " pictures were not converted");
    EndByStopSignal();
  }
  if (summary.failed > 0) {
    console.PrintMessage("kob-batch: " + std::to_string(summary.failed) + " of " + total +
                         (batch.dryRun ? " pictures would not be written"
                                       : " pictures were not written"));
  }
  if (summary.fromDamagedData > 0) {
    console.PrintMessage("kob-batch: " + std::to_string(summary.fromDamagedData) + " of " + total +
                         (batch.dryRun ? " pictures would be written from damaged data"
                                       : " pictures were written from damaged data"));
  }
  const bool clean =
      summary.failed == 0 && summary.notConverted == 0 && summary.fromDamagedData == 0;
  return clean ? kExitAllWritten : kExitSomeFailed;
}

std::string JoinedBySpaces(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

// The input folder must be readable; the output folder is made when missing (not for a dry run).
bool PrepareFolders(const ConversionSettings& settings, bool dryRun, FileSystem& files,
                    Console& console) {
  if (!files.IsFolder(settings.inputFolder)) {
    console.PrintMessage("kob-batch: no such input folder: " + settings.inputFolder);
    return false;
  }
  // The scan lists an unreadable folder as empty; here that would pass for a card without pictures.
  if (access(settings.inputFolder.c_str(), R_OK | X_OK) != 0) {
    console.PrintMessage("kob-batch: cannot read the input folder: " + settings.inputFolder);
    return false;
  }
  if (files.IsFolder(settings.outputFolder)) return true;
  if (dryRun) {
    // Made only by the run, as one folder in an existing one that can be written, and only where
    // no file (nor a link to nothing) has its name.
    const std::string parent = ParentFolder(settings.outputFolder);
    errno = files.Exists(settings.outputFolder) ? EEXIST
            : files.IsFolder(parent)            ? FolderWriteError(parent)
            : files.Exists(parent)              ? ENOTDIR
                                                : ENOENT;
    if (errno == 0) return true;
  } else if (files.MakeFolder(settings.outputFolder)) {
    return true;
  }
  // The window's text names one cause only; the system's own reason says which it was.
  const std::string reason = std::strerror(errno);
  console.PrintMessage(TranslateBatchText(kNotCreatable));
  console.PrintMessage("kob-batch: the output folder cannot be created: " +
                       settings.outputFolder + " (" + reason + ")");
  return false;
}

// The scan leaves out a link named *.jpg that leads to no file, as the window's list does; here
// it is said, since the picture it stood for is not converted. The number of such links.
int ReportLinksToNothing(const std::vector<FoundPicture>& found, Console& console) {
  int links = 0;
  for (const FoundPicture& picture : found) {
    struct stat status {};
    if (lstat(picture.path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) continue;
    if (stat(picture.path.c_str(), &status) == 0) continue;
    console.PrintMessage("kob-batch: left out, a link that leads to no file: " + picture.path +
                         " (" + std::strerror(errno) + ")");
    ++links;
  }
  return links;
}

// A prefix is the start of a file name; the parser refuses a "/" in --pattern, and one stored in
// the profile would put the files outside the output folder just as well.
bool CheckStoredPrefix(const ConversionSettings& settings, const BatchOptions& options,
                       Console& console) {
  if (settings.prefix.find('/') == std::string::npos) return true;
  console.PrintMessage("kob-batch: Prefix=" + settings.prefix + " under [Folder] in the profile " +
                       options.profilePath.value_or(DefaultProfilePath()) +
                       " cannot contain '/': a pattern or prefix is part of a file name");
  return false;
}

}  // namespace

int RunKobBatch(int argc, const char* const* argv) {
  const ParseResult parsed = ParseBatchOptions(argc, argv, std::cout, std::cerr);
  if (!parsed.options) return parsed.exitStatus;
  const BatchOptions& options = *parsed.options;

  // A set named by hand that cannot run would leave a benchmark or a test claiming kernels that
  // never ran, so the run ends before it reads or writes anything.
  if (!ChosenKernelSet().error.empty()) {
    std::cerr << "kob-batch: " << ChosenKernelSet().error << '\n';
    return kExitUsage;
  }
  // A script reading the lines gets each one as its picture is written, not at the end.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  UseBatchLanguage(UserLanguage());  // before the profile's message and the conversion's threads
  Console console(stdout, stderr, WantsProgressBar(options.quiet));
  ConsoleWindowSystem window(console);
  ConversionSettings settings;
  if (!ReadProfile(options, settings, window, console)) return kExitUsage;
  ApplyOptions(options, settings, window);
  if (!CheckStoredPrefix(settings, options, console)) return kExitUsage;

  LinuxFileSystem files;
  if (!PrepareFolders(settings, options.dryRun, files, console)) return kExitUsage;

  SourceList list;
  ScanPictures(list, settings.inputFolder, files, window,
               settings.dateSource == 1 ? DateSource::ExifDateTaken : DateSource::FileCreation);
  if (IsFolderOfThePictures(settings.outputFolder, settings.inputFolder, list, files)) {
    console.PrintMessage("kob-batch: the output folder " + settings.outputFolder +
                         " is a folder of the input's pictures (" + settings.inputFolder +
                         "): every run would add its files to the card; choose another one");
    return kExitUsage;
  }
  if (!options.dryRun) {
    const int unfinished = files.RemoveUnfinishedFiles(settings.outputFolder);
    if (unfinished > 0) {
      console.PrintMessage("kob-batch: removed " + std::to_string(unfinished) +
                           " unfinished files that an earlier run left in " +
                           settings.outputFolder);
    }
  }
  const std::vector<FoundPicture> found = FindListPictures(settings.inputFolder, files);
  const int linksToNothing = ReportLinksToNothing(found, console);
  const std::vector<BatchPicture> pictures = PicturesOf(list);
  // Nothing to do is no failure, but a card's root or its DCIM folder named instead of the folder
  // of the pictures is the user's mistake: the message names the folders meant.
  if (pictures.empty()) {
    const std::string message =
        "kob-batch: no pictures (*.jpg, *.heic, *.heif, *.hif) in " + settings.inputFolder;
    const std::vector<std::string> below = PictureFoldersBelow(settings.inputFolder, files);
    if (!below.empty()) {
      console.PrintMessage(message + "; pictures are in its subfolders: " + JoinedBySpaces(below));
      return kExitUsage;
    }
    console.PrintMessage(message);
  }
  BatchSettings batch = MakeBatchSettings(settings, window);
  batch.dryRun = options.dryRun;
  // The run would meet what a new file meets there, once for every picture.
  if (options.dryRun && files.IsFolder(settings.outputFolder)) {
    batch.outputFolderError = FolderWriteError(settings.outputFolder);
  }

  const int status =
      Convert(pictures, batch, options.jobs, settings.maxPixel, settings.inputFolder, console);
  if (ReportLeftOut(found, console)) return kExitSomeFailed;
  return linksToNothing > 0 ? kExitSomeFailed : status;
}

}  // namespace kob
