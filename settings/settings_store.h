// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>

#include "platform/window_system.h"
#include "settings/conversion_settings.h"
#include "settings/profile_store.h"

namespace kob {

// The largest MaxPixel taken from the profile; a larger stored value is read as this one. It is
// above any camera's picture (a pixel-shift composite has 400 million pixels), and the buffers of
// about 20 bytes a pixel then take 10 GB of address space, which a desktop of today can reserve.
// Beyond it a value asks for buffers no machine gives, or lets a damaged file claim a decode
// that takes minutes.
inline constexpr std::int32_t kMaxPixelCap = 500'000'000;  // pixels

// Reads and writes the settings and the window placement through a ProfileStore, and keeps the
// form's list selections equal to the index fields.
class SettingsStore {
 public:
  explicit SettingsStore(ProfileStore& profile);

  // Fills settings from the profile and selects the six lists' entries through window.
  // Shows a message when the profile file exists but cannot be read.
  void LoadSettings(ConversionSettings& settings, WindowSystem& window);
  // Pulls the three texts from the form, reads the list selections and writes every field.
  // Writes nothing when LoadSettings has not run.
  void SaveSettings(ConversionSettings& settings, WindowSystem& window);
  // Missing numbers of the stored placement keep those of platformDefault.
  FramePlacement LoadFramePlacement(const FramePlacement& platformDefault) const;
  // Writes and saves the placement; like SaveSettings, nothing when LoadSettings has not run.
  void SaveFramePlacement(const FramePlacement& outerRectangle);

  bool loaded() const { return loaded_; }

 private:
  // Saves the profile; a failure is shown once through messages (when given) until a save
  // succeeds again.
  void SaveProfile(UserMessages* messages);

  ProfileStore& profile_;
  bool loaded_ = false;
  bool unreadableShown_ = false;
  bool saveFailureShown_ = false;
};

// The defaults of a first start on Linux: the DCIM folder of the first card with pictures under
// /media/<user name> (FirstCardPictureFolder), else /media/<user name>; and the user's home folder.
std::string DefaultInputFolder();
std::string DefaultOutputFolder();

}  // namespace kob
