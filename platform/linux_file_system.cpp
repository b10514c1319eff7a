// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/file_descriptor.h"

namespace kob {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

FileTime FromTimespec(const struct timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int64_t>(time.tv_nsec)};
}

FileTime FromStatxTimestamp(const struct statx_timestamp& time) {
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int64_t>(time.tv_nsec)};
}

// Follows a symbolic link to what it names; a link that names nothing is reported as itself, so
// that every name the folder holds is listed.
bool StatEntry(int folderFd, const char* name, struct stat& status) {
  if (fstatat(folderFd, name, &status, 0) == 0) return true;
  return fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

struct PathParts {
  std::string folder;
  std::string name;
};

PathParts SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

FileIdentity IdentityOf(const struct stat& folder, const struct stat& file) {
  FileIdentity identity;
  identity.folderDevice = folder.st_dev;
  identity.folderInode = folder.st_ino;
  identity.device = file.st_dev;
  identity.inode = file.st_ino;
  identity.size = file.st_size;
  identity.lastWrite = FromTimespec(file.st_mtim);
  return identity;
}

}  // namespace

std::vector<FolderEntry> LinuxFileSystem::FindFiles(const std::string& folder,
                                                    const std::string& pattern) const {
  std::vector<FolderEntry> entries;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return entries;
  const int folderFd = dirfd(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
    struct stat status {};
    // An entry removed between the read and the status query is no longer there to list.
    if (!StatEntry(folderFd, entry->d_name, status)) continue;
    entries.push_back({entry->d_name, static_cast<std::int64_t>(status.st_mtim.tv_sec),
                       S_ISDIR(status.st_mode)});
  }
  return entries;
}

bool LinuxFileSystem::Exists(const std::string& path) const {
  // Without following links: a link that names nothing still takes its name, and a new file must
  // never be given that name.
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

bool LinuxFileSystem::IsFolder(const std::string& path) const {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool LinuxFileSystem::IsSameFolder(const std::string& a, const std::string& b) const {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         S_ISDIR(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool LinuxFileSystem::MakeFolder(const std::string& path) {
  // The mode is narrowed by the umask, as for any folder a program of the user makes.
  return mkdir(path.c_str(), 0777) == 0;
}

std::optional<FileIdentity> LinuxFileSystem::IdentifyFile(const std::string& path) const {
  const PathParts parts = SplitPath(path);
  struct stat folder {};
  struct stat file {};
  if (stat(parts.folder.c_str(), &folder) != 0 || lstat(path.c_str(), &file) != 0) {
    return std::nullopt;
  }
  return IdentityOf(folder, file);
}

DeleteResult LinuxFileSystem::DeleteIdentifiedFile(const std::string& path,
                                                   const FileIdentity& identity) {
  const PathParts parts = SplitPath(path);
  // The folder by its real path without following a link there: a folder chosen through a link
  // still works, and a link swapped in after the resolution is refused rather than followed.
  std::unique_ptr<char, decltype(&std::free)> real(realpath(parts.folder.c_str(), nullptr),
                                                   &std::free);
  if (!real) return DeleteResult::Changed;
  const FileDescriptor folder(open(real.get(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat folderStatus {};
  struct stat fileStatus {};
  if (!folder.valid() || fstat(folder.get(), &folderStatus) != 0 ||
      fstatat(folder.get(), parts.name.c_str(), &fileStatus, AT_SYMLINK_NOFOLLOW) != 0 ||
      !(IdentityOf(folderStatus, fileStatus) == identity)) {
    return DeleteResult::Changed;
  }
  if (unlinkat(folder.get(), parts.name.c_str(), 0) == 0) return DeleteResult::Deleted;
  return errno == ENOENT ? DeleteResult::Changed : DeleteResult::Failed;
}

std::optional<FileTimes> LinuxFileSystem::GetFileTimes(const std::string& path) const {
  struct statx status {};
  if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME,
            &status) == 0) {
    FileTimes times;
    times.lastWrite = FromStatxTimestamp(status.stx_mtime);
    // FAT, ext3, tmpfs before 5.17 and most network file systems record no birth time.
    times.creation = (status.stx_mask & STATX_BTIME) != 0 ? FromStatxTimestamp(status.stx_btime)
                                                         : times.lastWrite;
    return times;
  }
  if (errno != ENOSYS) return std::nullopt;
  struct stat fallback {};
  if (stat(path.c_str(), &fallback) != 0) return std::nullopt;
  const FileTime lastWrite = FromTimespec(fallback.st_mtim);
  return FileTimes{lastWrite, lastWrite};
}

bool LinuxFileSystem::SetFileTimes(const std::string& path, const FileTimes& times) {
  if (times.lastWrite.nanoseconds < 0 || times.lastWrite.nanoseconds >= 1'000'000'000) {
    return false;
  }
  struct timespec newTimes[2] {};
  newTimes[0].tv_nsec = UTIME_OMIT;  // the access time stays
  newTimes[1].tv_sec = static_cast<time_t>(times.lastWrite.seconds);
  newTimes[1].tv_nsec = static_cast<long>(times.lastWrite.nanoseconds);
  return utimensat(AT_FDCWD, path.c_str(), newTimes, 0) == 0;
}

std::optional<std::vector<std::uint8_t>> LinuxFileSystem::ReadWholeFile(
    const std::string& path) const {
  // Without blocking: opening a named pipe would otherwise wait for a writer forever.
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return std::nullopt;
  struct stat status {};
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // One byte more than the size seen, so that the read finding the end needs no growth; a file
  // still being written may grow past it, so read to the end rather than to that size.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = read(file.get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return bytes;
}

NewFileResult LinuxFileSystem::CopyToNewFile(const std::string& sourcePath,
                                             const std::string& path) {
  return kob::CopyToNewFile(sourcePath, path);
}

int LinuxFileSystem::RemoveUnfinishedFiles(const std::string& folder) {
  return kob::RemoveUnfinishedFiles(folder);
}

}  // namespace kob
