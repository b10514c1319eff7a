// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

namespace kob::test {

// A tmpfs of a few kilobytes mounted on a new folder at path while it lives: writes past its
// size fail with ENOSPC, as on a full card or disk. Mounting needs root (CAP_SYS_ADMIN), as the
// tests have in CI; mounted() is false elsewhere, and such a test skips. The mount is made in the
// test process's own mount namespace where it may be (see private_mounts.h).
class SmallDisk {
 public:
  explicit SmallDisk(std::string path, int kilobytes = 64);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace kob::test
