// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/fat_card.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "tests/support/private_mounts.h"

extern char** environ;

namespace kob::test {

namespace {

constexpr long kFuseMagic = 0x65735546;  // statfs f_type of a FUSE file system
constexpr off_t kImageBytes = off_t{8} << 20;

// Runs a program found on PATH with its output thrown away; true if it exited with status 0.
bool RunQuietly(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  // fusefat's first process returns once the file system is mounted; the daemon goes on alone.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsFuse(const std::string& path) {
  struct statfs status {};
  return statfs(path.c_str(), &status) == 0 && status.f_type == kFuseMagic;
}

}  // namespace

FatCard::FatCard(std::string path) : path_(std::move(path)) {
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    whyNot_ = "a FUSE file system needs /dev/fuse";
    return;
  }
  EnterPrivateMounts();
  mkdir(path_.c_str(), 0755);
  const std::string image = path_ + ".img";
  const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool sized = fd >= 0 && ftruncate(fd, kImageBytes) == 0;
  if (fd >= 0) close(fd);
  if (!sized || !RunQuietly({"mkfs.vfat", image})) {
    whyNot_ = "making a FAT file system needs mkfs.vfat (dosfstools)";
    return;
  }
  if (!RunQuietly({"fusefat", "-o", "rw+", image, path_}) || !IsFuse(path_)) {
    whyNot_ = "mounting a FAT image needs fusefat and the right to mount";
    return;
  }
  mounted_ = true;
}

FatCard::~FatCard() {
  // The daemon ends by itself once its file system is gone.
  if (mounted_ && umount2(path_.c_str(), MNT_DETACH) != 0) {
    RunQuietly({"fusermount", "-u", "-z", path_});
  }
}

}  // namespace kob::test
