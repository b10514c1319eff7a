// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/fat_card.h"

#include <fcntl.h>
#include <spawn.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/private_mounts.h"

extern char** environ;

namespace kob::test {

namespace {

constexpr long kFuseMagic = 0x65735546;  // statfs f_type of a FUSE file system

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

// The image as a loop device that frees itself once its last user closes it: the FUSE driver,
// after the descriptor returned in loop (-1 when none can be had) is closed once it is mounted.
// exfat-fuse run as root opens only block devices.
std::string AttachLoopDevice(const std::string& image, int& loop) {
  loop = -1;
  const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) return {};
  const int number = ioctl(control, LOOP_CTL_GET_FREE);
  close(control);
  if (number < 0) return {};
  const std::string device = "/dev/loop" + std::to_string(number);
  loop = open(device.c_str(), O_RDWR | O_CLOEXEC);
  const int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
  bool attached = loop >= 0 && backing >= 0 && ioctl(loop, LOOP_SET_FD, backing) == 0;
  if (attached) {
    loop_info64 info{};
    info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (ioctl(loop, LOOP_SET_STATUS64, &info) != 0) {
      ioctl(loop, LOOP_CLR_FD, 0);
      attached = false;
    }
  }
  if (backing >= 0) close(backing);
  if (!attached && loop >= 0) {
    close(loop);
    loop = -1;
  }
  return attached ? device : std::string();
}

}  // namespace

FatCard::FatCard(std::string path, CardFormat format, long long imageBytes)
    : path_(std::move(path)) {
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    whyNot_ = "a FUSE file system needs /dev/fuse";
    return;
  }
  EnterPrivateMounts();
  mkdir(path_.c_str(), 0755);
  const std::string image = path_ + ".img";
  const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool sized = fd >= 0 && ftruncate(fd, static_cast<off_t>(imageBytes)) == 0;
  if (fd >= 0) close(fd);
  if (format == CardFormat::Fat) {
    if (!sized || !RunQuietly({"mkfs.vfat", image})) {
      whyNot_ = "making a FAT file system needs mkfs.vfat (dosfstools)";
      return;
    }
    if (!RunQuietly({"fusefat", "-o", "rw+", image, path_}) || !IsFuse(path_)) {
      whyNot_ = "mounting a FAT image needs fusefat and the right to mount";
      return;
    }
  } else {
    if (!sized || !RunQuietly({"mkfs.exfat", image})) {
      whyNot_ = "making an exFAT file system needs mkfs.exfat (exfatprogs)";
      return;
    }
    int loop = -1;
    const std::string device = AttachLoopDevice(image, loop);
    if (device.empty()) {
      whyNot_ = "mounting an exFAT image through exfat-fuse needs a loop device (root)";
      return;
    }
    const bool mountedByDriver = RunQuietly({"mount.exfat-fuse", device, path_});
    close(loop);  // the driver holds the device now, or it is freed at once
    if (!mountedByDriver || !IsFuse(path_)) {
      whyNot_ = "mounting an exFAT image needs exfat-fuse and the right to mount";
      return;
    }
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
