// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "cli/folder_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kob {

namespace {

constexpr mode_t kProbeMode = 0600;
constexpr int kNameAttempts = 10;

// The file systems that cannot make a file without a name say so in one of these ways.
bool RefusesUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// One byte written and closed: a full disk refuses the data, where it still gives an empty file.
int WriteErrorOf(int fd) {
  constexpr char kByte = 0;
  ssize_t written = 0;
  do {
    written = write(fd, &kByte, 1);
  } while (written < 0 && errno == EINTR);
  const int error = written == 1 ? 0 : (written < 0 ? errno : EIO);
  const int closeError = close(fd) == 0 ? 0 : errno;
  return error != 0 ? error : closeError;
}

int NamedProbeError(const std::string& folder) {
  const std::string stem = folder + "/.kob-probe-" + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string path = stem + std::to_string(attempt);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kProbeMode);
    if (fd >= 0) {
      const int error = WriteErrorOf(fd);
      const int unlinkError = unlink(path.c_str()) == 0 ? 0 : errno;
      return error != 0 ? error : unlinkError;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

int FolderWriteError(const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kProbeMode);
  if (fd >= 0) return WriteErrorOf(fd);  // it never had a name: nothing is left behind
  const int error = errno;
  return RefusesUnnamedFiles(error) ? NamedProbeError(folder) : error;
}

}  // namespace kob
