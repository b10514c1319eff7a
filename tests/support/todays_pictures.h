// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

namespace kob::test {

// The pictures of a card of today, written into folder: a camera's 6000 x 4000 picture
// ("DSC00001.JPG") and a phone's 4032 x 3024 one stored sideways with EXIF Orientation 6
// ("IMG_0001.JPG", 3024 x 4032 upright). Smooth gradients at quality 90, 4:2:0.
struct TodaysPictures {
  std::string camera;
  std::string phone;
};
TodaysPictures WriteTodaysPictures(const std::string& folder);

}  // namespace kob::test
