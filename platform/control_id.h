// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

namespace kob {

// The numeric ids of the form's controls (dialog template 101).
enum class ControlId : int {
  InputFolder = 1000,
  OutputFolder = 1001,
  BrowseInput = 1002,
  BrowseOutput = 1003,
  QualityList = 1017,
  PictureList = 1018,
  PreviewPane = 1019,
  StartAbort = 1020,
  Exit = 1021,
  PatternList = 1023,
  StatusOverlay = 1025,
  GammaButton = 1027,
  SaturationButton = 1028,
  GammaRedList = 1030,
  GammaGreenList = 1031,
  GammaBlueList = 1032,
  SaturationList = 1033,
  SizeList = 1034,
  ResizeButton = 1035,
  ProgressBar = 1036,
  QualityButton = 1037,
};

constexpr int ToInt(ControlId id) { return static_cast<int>(id); }

}  // namespace kob
