// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "settings/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/format_text.h"
#include "platform/file_system.h"
#include "settings/card_folder.h"
#include "settings/form_lists.h"
#include "settings/profile_keys.h"

namespace kob {

namespace {

constexpr const char* kUnreadableMessage =
    "設定ファイル【%s】を読み込めませんでした。既定の設定を使い、このファイルは書き換えません";
constexpr const char* kNotSavedMessage = "設定ファイル【%s】を保存できませんでした";

// One list-valued option: its key and the list it selects in; for a list whose stored values are
// not its line numbers, the line of a value and back.
struct ListOption {
  const ProfileKey& key;
  ControlId list;
  int ConversionSettings::*field;
  int (*lineOf)(int stored) = nullptr;
  int (*storedOf)(int line) = nullptr;
  int Line(int stored) const { return lineOf != nullptr ? lineOf(stored) : stored; }
  int Stored(int line) const { return storedOf != nullptr ? storedOf(line) : line; }
  int Count() const { return static_cast<int>(FormListEntries(list).size()); }
};

// In the order the lists are selected at load and written at save.
constexpr ListOption kListOptions[] = {
    {FindProfileKey("Gamma_R"), ControlId::GammaRedList, &ConversionSettings::gammaR},
    {FindProfileKey("Gamma_G"), ControlId::GammaGreenList, &ConversionSettings::gammaG},
    {FindProfileKey("Gamma_B"), ControlId::GammaBlueList, &ConversionSettings::gammaB},
    {FindProfileKey("Saido"), ControlId::SaturationList, &ConversionSettings::saido},
    {FindProfileKey("Resize"), ControlId::SizeList, &ConversionSettings::resize, SizeLineOfResize,
     ResizeOfSizeLine},
    {FindProfileKey("Quality"), ControlId::QualityList, &ConversionSettings::quality},
};

// The four switches of the form, written at every save.
struct FlagOption {
  const ProfileKey& key;
  bool ConversionSettings::*field;
};

constexpr FlagOption kFlagOptions[] = {
    {FindProfileKey("DoGamma"), &ConversionSettings::doGamma},
    {FindProfileKey("DoSaido"), &ConversionSettings::doSaido},
    {FindProfileKey("DoResize"), &ConversionSettings::doResize},
    {FindProfileKey("DoQuality"), &ConversionSettings::doQuality},
};

// The yes/no options of the "More settings" dialog, written only where they changed.
constexpr FlagOption kMetadataFlags[] = {
    {FindProfileKey("AutoRotate"), &ConversionSettings::autoRotate},
    {FindProfileKey("KeepExif"), &ConversionSettings::keepExif},
    {FindProfileKey("KeepLocation"), &ConversionSettings::keepLocation},
};

constexpr const ProfileKey& kDateSource = FindProfileKey("DateSource");
constexpr const ProfileKey& kMaxPixel = FindProfileKey("MaxPixel");
constexpr const ProfileKey& kInput = FindProfileKey("Input");
constexpr const ProfileKey& kOutput = FindProfileKey("Output");
constexpr const ProfileKey& kPrefix = FindProfileKey("Prefix");
constexpr const ProfileKey& kPicture = FindProfileKey("Picture");
constexpr const ProfileKey& kMainFrame = FindProfileKey("MainFrame");

int ReadNumber(const ProfileStore& profile, const ProfileKey& key) {
  return profile.GetProfileInt(std::string(key.section), std::string(key.name), key.defaultValue);
}

bool ReadFlag(const ProfileStore& profile, const ProfileKey& key) {
  return ReadNumber(profile, key) != 0;
}

bool IsStored(const ProfileStore& profile, const ProfileKey& key) {
  // A line break cannot stand in a stored value, so it marks the key as missing.
  return profile.GetProfileString(std::string(key.section), std::string(key.name), "\n") != "\n";
}

std::string ReadText(const ProfileStore& profile, const ProfileKey& key,
                     const std::string& defaultText) {
  return profile.GetProfileString(std::string(key.section), std::string(key.name), defaultText);
}

void WriteNumber(ProfileStore& profile, const ProfileKey& key, int value) {
  profile.WriteProfileInt(std::string(key.section), std::string(key.name), value);
}

void WriteText(ProfileStore& profile, const ProfileKey& key, const std::string& text) {
  profile.WriteProfileString(std::string(key.section), std::string(key.name), text);
}

// Reads whitespace-separated decimal integers into targets, in order, as sscanf("%d %d ...")
// does: it stops at the first text that is not an integer, and the targets after it keep their
// values.
void ScanIntegers(std::string_view text, std::span<int* const> targets) {
  std::size_t i = 0;
  for (int* target : targets) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t digits = i;
    const bool negative = digits < text.size() && text[digits] == '-';
    if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) ++digits;
    if (digits >= text.size() || text[digits] < '0' || text[digits] > '9') return;
    long long value = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
      if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[digits] - '0');
    }
    if (negative) value = -value;
    *target = static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
    i = digits;
  }
}

// The picture area a stored MaxPixel gives.
std::int32_t MaxPixelFromStored(int stored) {
  // No picture fits in an area of no pixels: such a value can only be a damaged file.
  if (stored <= 0) return kDefaultMaxPixel;
  return stored > kMaxPixelCap ? kMaxPixelCap : stored;
}

}  // namespace

SettingsStore::SettingsStore(ProfileStore& profile) : profile_(profile) {}

void SettingsStore::LoadSettings(ConversionSettings& settings, WindowSystem& window) {
  if (!profile_.writable() && !unreadableShown_) {
    unreadableShown_ = true;
    ShowFormattedMessage(window, kUnreadableMessage, profile_.path().c_str());
  }

  // The card search lists the folders of every mounted card: only a profile without the key
  // needs it. A line break cannot stand in a stored value, so it marks the key as missing.
  const std::string kMissing = "\n";
  settings.inputFolder = ReadText(profile_, kInput, kMissing);
  settings.inputFolderChosen = settings.inputFolder != kMissing;
  if (!settings.inputFolderChosen) settings.inputFolder = DefaultInputFolder();
  settings.outputFolder = ReadText(profile_, kOutput, DefaultOutputFolder());
  settings.prefix = ReadText(profile_, kPrefix, std::string(kPrefix.defaultText));

  for (const FlagOption& flag : kFlagOptions) settings.*flag.field = ReadFlag(profile_, flag.key);
  settings.maxPixel = MaxPixelFromStored(ReadNumber(profile_, kMaxPixel));
  for (const FlagOption& flag : kMetadataFlags) settings.*flag.field = ReadFlag(profile_, flag.key);
  settings.dateSource = ReadNumber(profile_, kDateSource);

  for (const ListOption& option : kListOptions) {
    int index = ReadNumber(profile_, option.key);
    // A list left without a selection would give every later save -1 and every conversion no
    // value to read; the default entry keeps the form usable.
    if (index < 0 || index >= option.Count()) index = option.key.defaultValue;
    settings.*option.field = index;
    window.SelectListEntry(option.list, option.Line(index));
  }

  const std::string picture = ReadText(profile_, kPicture, std::string(kPicture.defaultText));
  int* const pictureTargets[] = {&settings.picturePos[0], &settings.picturePos[1]};
  ScanIntegers(picture, pictureTargets);
  loaded_ = true;
}

void SettingsStore::SaveSettings(ConversionSettings& settings, WindowSystem& window) {
  // Before the first load the record holds only its initial state, which must never replace
  // what the user stored.
  if (!loaded_) return;

  const FormTexts texts = window.PullTexts();
  if (texts.inputFolder != settings.inputFolder) settings.inputFolderChosen = true;  // typed
  settings.inputFolder = texts.inputFolder;
  settings.outputFolder = texts.outputFolder;
  settings.prefix = texts.prefix;
  for (const ListOption& option : kListOptions) {
    settings.*option.field = option.Stored(window.ListSelection(option.list));
  }

  // A default the user has not chosen stays unwritten: the next start looks for a card again,
  // and never reports as missing a folder the user never chose.
  if (settings.inputFolderChosen) WriteText(profile_, kInput, settings.inputFolder);
  WriteText(profile_, kOutput, settings.outputFolder);
  WriteText(profile_, kPrefix, settings.prefix);
  WriteText(profile_, kPicture,
            FormatText("%d %d", settings.picturePos[0], settings.picturePos[1]));
  // A switch is written where it is missing or changed: "DoGamma=5" typed by hand stays while on.
  for (const FlagOption& flag : kFlagOptions) {
    if (!IsStored(profile_, flag.key) || settings.*flag.field != ReadFlag(profile_, flag.key)) {
      WriteNumber(profile_, flag.key, settings.*flag.field ? 1 : 0);
    }
  }
  // A stored value above the cap stays as the user wrote it while the setting is the cap it gave:
  // every save would otherwise turn 99999999999999999999 into the cap's digits.
  const bool storedAboveTheCap = ReadNumber(profile_, kMaxPixel) > kMaxPixelCap;
  if (!storedAboveTheCap || settings.maxPixel != kMaxPixelCap) {
    WriteNumber(profile_, kMaxPixel, settings.maxPixel);
  }
  // A value the profile already gives is left as it is written there (or missing, to follow the
  // default), so that "1 " or "01" typed by hand stays.
  for (const FlagOption& flag : kMetadataFlags) {
    if (settings.*flag.field != ReadFlag(profile_, flag.key)) {
      WriteNumber(profile_, flag.key, settings.*flag.field ? 1 : 0);
    }
  }
  if (settings.dateSource != ReadNumber(profile_, kDateSource)) {
    WriteNumber(profile_, kDateSource, settings.dateSource);
  }
  for (const ListOption& option : kListOptions) {
    WriteNumber(profile_, option.key, settings.*option.field);
  }
  SaveProfile(&window);
}

FramePlacement SettingsStore::LoadFramePlacement(const FramePlacement& platformDefault) const {
  FramePlacement placement = platformDefault;
  const std::string text = ReadText(profile_, kMainFrame, std::string(kMainFrame.defaultText));
  int* const targets[] = {&placement.x, &placement.y, &placement.width, &placement.height};
  ScanIntegers(text, targets);
  return placement;
}

void SettingsStore::SaveFramePlacement(const FramePlacement& outerRectangle) {
  // Like the settings: a window that never finished starting has no placement worth keeping.
  if (!loaded_) return;
  WriteText(profile_, kMainFrame,
            FormatText("%d %d %d %d", outerRectangle.x, outerRectangle.y, outerRectangle.width,
                       outerRectangle.height));
  SaveProfile(nullptr);
}

void SettingsStore::SaveProfile(UserMessages* messages) {
  if (profile_.Save()) {
    saveFailureShown_ = false;
    return;
  }
  // An unreadable file was announced at load; it is kept as it is on purpose.
  if (!profile_.writable() || messages == nullptr || saveFailureShown_) return;
  saveFailureShown_ = true;
  ShowFormattedMessage(*messages, kNotSavedMessage, profile_.path().c_str());
}

std::string DefaultInputFolder() {
  std::string user;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) {
    user = entry->pw_name;
  } else if (const char* name = std::getenv("USER"); name != nullptr) {
    user = name;
  }
  // Desktop systems mount a card reader's card under /media/<user name>/<volume>; a camera keeps
  // its pictures in the volume's DCIM/100XXXXX folders, and the folder chooser opens there too.
  const std::string media = user.empty() ? std::string("/media") : "/media/" + user;
  const LinuxFileSystem files;
  return FirstCardPictureFolder(media, files).value_or(media);
}

std::string DefaultOutputFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

}  // namespace kob
