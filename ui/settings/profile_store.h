#pragma once

#include <memory>
#include <string>

namespace kob {

enum class ProfileLoadResult {
  Loaded,    // the file was read
  Missing,   // there is no file yet: every key gives its default
  Unreadable // the file exists but cannot be read as an INI text; it is never written over
};

// The profile file with the Windows profile semantics: sections and keys found without regard to
// case, a missing key gives the default and a present empty one the empty text, integers read as
// the platform reads them, texts stored unchanged, every other section, key and comment kept.
// Writes change the store in memory; Save writes a new file and renames it over the old one.
// The file is read by Load, or at the first other call when Load has not run.
class ProfileStore {
 public:
  explicit ProfileStore(std::string path);
  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  ProfileLoadResult Load();
  bool Save();  // false when the file cannot be written (the old one then stays as it was)
  bool writable() const;  // false after an Unreadable load
  const std::string& path() const;

  std::string GetProfileString(const std::string& section, const std::string& key,
                               const std::string& defaultText) const;
  int GetProfileInt(const std::string& section, const std::string& key, int defaultValue) const;
  void WriteProfileString(const std::string& section, const std::string& key,
                          const std::string& text);
  void WriteProfileInt(const std::string& section, const std::string& key, int value);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// $XDG_CONFIG_HOME/kob.ini, or ~/.config/kob.ini when it is not set.
std::string DefaultProfilePath();

}  // namespace kob
