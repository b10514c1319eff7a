// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/conversion_run.h"
#include "platform/clock.h"
#include "tests/support/file_checks.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/recording_window_system.h"

namespace kob::test {

// The run's clock, advanced by the test; a pause advances it too and is recorded.
class TestClock final : public Clock {
 public:
  std::int64_t NowSeconds() const override { return nowMilliseconds / 1000; }
  void Pause(int milliseconds) override {
    pauses.push_back(milliseconds);
    nowMilliseconds += milliseconds;
  }
  void AdvanceSeconds(std::int64_t seconds) { nowMilliseconds += seconds * 1000; }

  std::int64_t nowMilliseconds = 1'700'000'000'000;
  std::vector<int> pauses;
};

// The form's side of the run, recorded; the input folder button behaves as the window's does
// when the folder has changed: it rescans, selects line 0 and shows it.
class RecordingHost final : public RunHost {
 public:
  RecordingHost(RecordingWindowSystem& window, ConversionSettings& settings)
      : window_(window), settings_(settings) {}

  void SelectPicture(int index) override { selected.push_back(index); }
  void OnBrowseInput() override {
    ++browseInputCount;
    if (run == nullptr || run->IsFolderUnchanged()) return;
    run->ScanPictures();
    if (!window_.pictureLines.empty()) {
      window_.SetPictureSelection(0);
      SelectPicture(0);
    }
  }
  void SaveSettings() override {
    const FormTexts texts = window_.PullTexts();
    settings_.inputFolder = texts.inputFolder;
    settings_.outputFolder = texts.outputFolder;
    settings_.prefix = texts.prefix;
    ++saveCount;
  }

  ConversionRun* run = nullptr;
  std::vector<int> selected;
  int browseInputCount = 0;
  int saveCount = 0;

 private:
  RecordingWindowSystem& window_;
  ConversionSettings& settings_;
};

// stem followed by i and ".jpg", as "F12.jpg".
inline std::string Numbered(std::string stem, int i) {
  stem += std::to_string(i);
  stem += ".jpg";
  return stem;
}

inline std::string CorpusFile(const std::string& name) {
  return std::string(KOB_TEST_DATA) + "/corpus/" + name;
}

// Copies a corpus picture to path and gives it the last-write time seconds.
void PlacePicture(const std::string& corpusName, const std::string& path,
                  std::int64_t lastWriteSeconds);

}  // namespace kob::test
