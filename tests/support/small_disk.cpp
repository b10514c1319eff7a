// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/small_disk.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include "tests/support/private_mounts.h"

namespace kob::test {

SmallDisk::SmallDisk(std::string path, int kilobytes) : path_(std::move(path)) {
  EnterPrivateMounts();
  mkdir(path_.c_str(), 0755);
  const std::string options = "size=" + std::to_string(kilobytes) + "k";
  mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  // Detached, so that a file still open somewhere cannot keep the folder from being removed.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

}  // namespace kob::test
