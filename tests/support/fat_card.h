// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

namespace kob::test {

enum class CardFormat {
  Fat,    // mkfs.vfat (dosfstools), mounted by fusefat
  Exfat,  // mkfs.exfat (exfatprogs), mounted by exfat-fuse from a loop device, which root needs
};

// A memory card's FAT or exFAT file system, made in an image file beside path and mounted on path
// through FUSE while it lives: a file system that has neither unnamed files (O_TMPFILE), nor a
// rename that refuses to replace, nor hard links, as a card reader may mount a card where the
// kernel has no driver of its own. Needs the format's tools and /dev/fuse (and for exFAT a loop
// device); mounted() is false without them, and such a test skips with whyNot().
class FatCard {
 public:
  explicit FatCard(std::string path, CardFormat format = CardFormat::Fat,
                   long long imageBytes = 8LL << 20);
  ~FatCard();
  FatCard(const FatCard&) = delete;
  FatCard& operator=(const FatCard&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& whyNot() const { return whyNot_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string whyNot_;
};

}  // namespace kob::test
