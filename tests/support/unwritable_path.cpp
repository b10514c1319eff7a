// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/unwritable_path.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kob::test {

namespace {

// Takes away the means of changing a path and gives it back. The constructor tries one way, the
// attribute for root or the mode bits for others, and sets the matching flag on success alone, so
// Release undoes just what was done.
bool SetImmutable(const std::string& path, bool immutable) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

}  // namespace

UnwritablePath::UnwritablePath(std::string path) : path_(std::move(path)) {
  if (geteuid() == 0) {
    immutable_ = SetImmutable(path_, true);
    return;
  }
  struct stat status {};
  if (stat(path_.c_str(), &status) != 0) return;
  oldMode_ = status.st_mode & 07777;
  // 0222 is the write bit of owner, group and others: 0755 becomes 0555.
  modeChanged_ = chmod(path_.c_str(), oldMode_ & ~static_cast<mode_t>(0222)) == 0;
}

UnwritablePath::~UnwritablePath() { Release(); }

void UnwritablePath::Release() {
  if (immutable_) SetImmutable(path_, false);
  if (modeChanged_) chmod(path_.c_str(), oldMode_);
  // Cleared so that the destructor does nothing more after an early Release.
  immutable_ = false;
  modeChanged_ = false;
}

}  // namespace kob::test
