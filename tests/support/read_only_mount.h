// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

namespace kob::test {

// A read-only bind mount of a folder over itself while it lives: every change inside it fails
// with EROFS, for root too, as on a card whose write-protect switch is on or a file system the
// kernel remounted read-only after an error. Mounting needs root (CAP_SYS_ADMIN), as the tests
// have in CI; mounted() is false elsewhere, and such a test skips.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(std::string path);
  ~ReadOnlyMount();
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace kob::test
