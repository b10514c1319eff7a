// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/read_only_mount.h"

#include <sys/mount.h>

#include <utility>

#include "tests/support/private_mounts.h"

namespace kob::test {

ReadOnlyMount::ReadOnlyMount(std::string path) : path_(std::move(path)) {
  EnterPrivateMounts();
  if (mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
  // A bind mount takes the read-only flag only in a remount of its own.
  if (mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    umount2(path_.c_str(), MNT_DETACH);
    return;
  }
  mounted_ = true;
}

ReadOnlyMount::~ReadOnlyMount() {
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

}  // namespace kob::test
