// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <sys/types.h>

#include <string>

namespace kob::test {

// Makes a file or folder unchangeable while it lives: nothing in an unchangeable folder can be
// created, renamed or removed, and an unchangeable file can be neither written nor replaced.
// Tests run as root in CI, where permissions stop nothing, so root sets the immutable attribute
// (chattr +i); other users lose the write permission. active() is false when neither worked (a
// file system without the attribute); such a test skips.
class UnwritablePath {
 public:
  explicit UnwritablePath(std::string path);
  ~UnwritablePath();
  UnwritablePath(const UnwritablePath&) = delete;
  UnwritablePath& operator=(const UnwritablePath&) = delete;

  bool active() const { return immutable_ || modeChanged_; }
  void Release();  // makes the path changeable again before the end of the test

 private:
  std::string path_;
  bool immutable_ = false;
  bool modeChanged_ = false;
  mode_t oldMode_ = 0;
};

}  // namespace kob::test
