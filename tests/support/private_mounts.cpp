// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/private_mounts.h"

#include <sched.h>
#include <sys/mount.h>

namespace kob::test {

bool EnterPrivateMounts() {
  // Private from the root down, or a mount made here would still propagate to the machine's
  // namespace through a shared root (systemd makes "/" shared).
  static const bool entered = unshare(CLONE_NEWNS) == 0 &&
                              mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return entered;
}

}  // namespace kob::test
