// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <memory>
#include <string>

namespace kob {

enum class ProfileLoadResult {
  Loaded,    // the file was read
  Missing,   // there is no file yet: every key gives its default
  Unreadable // the file exists but is no profile text (not UTF-8, a NUL, over 1 MiB, not a
             // file, no read permission); it is never written over. errno says which: EILSEQ,
             // EFBIG, EISDIR or EINVAL (not a regular file), or the system's own (EACCES)
};

// The profile file with the Windows profile semantics: sections and keys found without regard to
// case, only the first section of a name read, a missing key gives the default and a present
// empty one the empty text, quotes around a value removed, integers read as the platform reads
// them. A write changes only its key's own line (or adds one): every other line of the file stays
// byte for byte where it was (see ProfileText). Writes change the store in memory; Save reads the
// file again under an flock on a lock file beside it, puts into it only the values that this
// store changed since it read them (what others wrote meanwhile stays), writes a new file and
// renames it over the old one. The file is read by Load, or at the first other call when Load has
// not run.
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
