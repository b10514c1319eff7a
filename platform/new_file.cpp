// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_descriptor.h"

namespace kob {

namespace {

using new_file_detail::Publish;
using new_file_detail::Way;

// 0666: the file is created as any program creates one, so the umask and default ACLs apply.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
constexpr int kNameAttempts = 100;
constexpr std::size_t kMaxNameBytes = 255;  // NAME_MAX of Linux's file systems
constexpr std::size_t kRandomLetters = 10;
constexpr std::size_t kCopyBufferBytes = std::size_t{1} << 20;  // the read and write loop's 1 MiB
// 8 MiB per copy_file_range call: each call is short, so a signal is seen between them.
constexpr std::size_t kCopyRangeBytes = std::size_t{8} << 20;

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const std::size_t chunk = left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30);
    const ssize_t written = write(fd, next, chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;  // a write that moves nothing would loop for ever
    if (written <= 0) return false;
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// How filling a new file ended.
enum class Fill { Done, SourceFailed, Failed };
// Writes the whole contents into a new file's descriptor. It may be called again for another
// file when a way of making the file turns out not to be offered after the contents went in.
using Contents = std::function<Fill(int fd)>;

Fill CopyByReadWrite(int source, off_t offset, int fd) {
  const std::unique_ptr<std::uint8_t[]> buffer =
      std::make_unique_for_overwrite<std::uint8_t[]>(kCopyBufferBytes);
  for (;;) {
    const ssize_t got = pread(source, buffer.get(), kCopyBufferBytes, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fill::SourceFailed;
    if (got == 0) return Fill::Done;  // to the end, even of a file still growing
    if (!WriteAll(fd, {buffer.get(), static_cast<std::size_t>(got)})) return Fill::Failed;
    offset += got;
  }
}

// The source's bytes from its start: copy_file_range copies in the kernel (or shares the blocks),
// but only between files of one file system type, so a card's file is most often copied by the
// loop. An error of copy_file_range is taken as the new file's: it cannot tell which side failed.
Fill CopyFileBytes(int source, int fd) {
  off_t offset = 0;
  for (;;) {
    const ssize_t copied = copy_file_range(source, &offset, fd, nullptr, kCopyRangeBytes, 0);
    if (copied > 0) continue;
    // Nothing from the start: an empty file, or one of a file system whose files report no size;
    // the loop reads on to the real end.
    if (copied == 0 && offset > 0) return Fill::Done;
    if (copied == 0) break;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
    return Fill::Failed;
  }
  return CopyByReadWrite(source, offset, fd);
}

// Ten random letters and digits for a temporary name.
std::string RandomSuffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    value = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^
            (static_cast<std::uint64_t>(getpid()) << 40) ^ ++counter;
  }
  std::string suffix(kRandomLetters, 'x');  // 62^10 names: about 59 of the 64 random bits
  for (char& c : suffix) {
    c = kAlphabet[value % 62];
    value /= 62;
  }
  return suffix;
}

// A temporary file in the target's folder that is removed unless it took its final name. It holds
// an flock from its creation until it is gone or named, so that the removal of an earlier run's
// leftovers never takes a file that a running KOB is still writing.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (path_.empty()) return;
    const int cause = errno;
    unlink(path_.c_str());
    errno = cause;
  }

  bool Create(const std::string& folderPrefix, const std::string& finalName) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::string candidate =
          folderPrefix + new_file_detail::TemporaryName(RandomSuffix(), finalName);
      const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
      if (fd >= 0) {
        path_ = std::move(candidate);
        file_ = FileDescriptor(fd);
        // The lock is the open file's, shared by the duplicate that outlives the writing side.
        // A file system without flock (some network ones) only loses the protection.
        flock(fd, LOCK_EX | LOCK_NB);
        lock_ = FileDescriptor(fcntl(fd, F_DUPFD_CLOEXEC, 0));
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  int fd() const { return file_.get(); }
  bool Close() { return file_.Close(); }
  void KeepName() { path_.clear(); }  // it was renamed: the name is no longer ours
  const std::string& path() const { return path_; }

 private:
  // Declared first, so it goes last: the name is removed before the lock is let go.
  FileDescriptor lock_;
  std::string path_;
  FileDescriptor file_;
};

// The result of one way, or nullopt when the file system does not offer it: nothing was made,
// and the next way is tried.
using WayResult = std::optional<NewFileResult>;

WayResult ResultOf(Publish published) {
  switch (published) {
    case Publish::Done:
      return NewFileResult::Written;
    case Publish::NameTaken:
      return NewFileResult::NameTaken;
    case Publish::Unsupported:
      return std::nullopt;
    case Publish::Failed:
      break;
  }
  return NewFileResult::Failed;
}

NewFileResult ResultOf(Fill filled) {
  return filled == Fill::SourceFailed ? NewFileResult::SourceUnreadable : NewFileResult::Failed;
}

// A file without a name in the folder, filled, then linked under the final name. Until then no
// one can see or open it, and the kernel frees it whenever the process ends, even by SIGKILL.
WayResult MakeUnnamed(const std::string& folder, const std::string& path,
                      const Contents& contents) {
  FileDescriptor file(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode));
  if (!file.valid()) {
    // EISDIR: a kernel older than O_TMPFILE took it for a plain open of the folder.
    if (errno == EOPNOTSUPP || errno == EISDIR) return std::nullopt;
    return NewFileResult::Failed;
  }
  const Fill filled = contents(file.get());
  if (filled != Fill::Done) return ResultOf(filled);
  Publish published = new_file_detail::LinkByDescriptor(file.get(), path);
  if (published == Publish::Unsupported) {
    published = new_file_detail::LinkByProcPath(file.get(), path);
  }
  if (published != Publish::Done) return ResultOf(published);
  if (!file.Close()) {
    // The disk refused the bytes late: the name just made must not show a partial file.
    const int cause = errno;
    unlink(path.c_str());
    errno = cause;
    return NewFileResult::Failed;
  }
  return NewFileResult::Written;
}

// A hidden temporary file, filled, closed, then renamed or linked to the final name; where the
// file system offers neither, renamed over a placeholder made exclusively under the final name.
// Starting at Way::Placeholder skips the first two.
WayResult MakeNamed(Way first, const std::string& folderPrefix, const std::string& path,
                    const Contents& contents) {
  TempFile temp;
  if (!temp.Create(folderPrefix, path.substr(folderPrefix.size()))) return NewFileResult::Failed;
  const Fill filled = contents(temp.fd());
  if (filled != Fill::Done) return ResultOf(filled);
  if (!temp.Close()) return NewFileResult::Failed;
  Publish published = Publish::Unsupported;
  if (first != Way::Placeholder) {
    published = new_file_detail::PublishByRename(temp.path(), path);
    if (published == Publish::Unsupported) {
      published = new_file_detail::PublishByLink(temp.path(), path);
      if (published == Publish::Done) return NewFileResult::Written;  // the temporary name goes
    }
  }
  if (published == Publish::Unsupported) {
    published = new_file_detail::PublishOverPlaceholder(temp.path(), path);
  }
  if (published == Publish::Done) temp.KeepName();
  return ResultOf(published);
}

// The ways in their order, from first on.
NewFileResult MakeNewFile(Way first, const std::string& path, const Contents& contents) {
  const std::size_t slash = path.rfind('/');
  if (path.empty() || slash + 1 == path.size()) {  // names no file
    errno = EINVAL;
    return NewFileResult::Failed;
  }
  // Spares the whole write when the name is plainly taken; the final step decides anyway.
  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0) {
    errno = EEXIST;
    return NewFileResult::NameTaken;
  }
  const std::string folderPrefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  WayResult result;
  if (first == Way::Unnamed) {
    result = MakeUnnamed(folderPrefix.empty() ? std::string(".") : folderPrefix, path, contents);
  }
  if (!result) result = MakeNamed(first, folderPrefix, path, contents);
  return result.value_or(NewFileResult::Failed);
}

Contents BytesContents(std::span<const std::uint8_t> bytes) {
  return [bytes](int fd) { return WriteAll(fd, bytes) ? Fill::Done : Fill::Failed; };
}

}  // namespace

namespace new_file_detail {

NewFileResult WriteNewFileFrom(Way first, const std::string& path,
                               std::span<const std::uint8_t> bytes) {
  return MakeNewFile(first, path, BytesContents(bytes));
}

NewFileResult CopyToNewFileFrom(Way first, const std::string& sourcePath, const std::string& path) {
  // Without blocking: opening a named pipe would otherwise wait for a writer forever.
  const FileDescriptor source(open(sourcePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (!source.valid() || fstat(source.get(), &status) != 0) return NewFileResult::SourceUnreadable;
  if (!S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return NewFileResult::SourceUnreadable;
  }
  return MakeNewFile(first, path, [&source](int fd) { return CopyFileBytes(source.get(), fd); });
}

Publish LinkByDescriptor(int fd, const std::string& path) {
  if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return Publish::Done;
  if (errno == EEXIST) return Publish::NameTaken;
  // ENOENT: the kernel wants CAP_DAC_READ_SEARCH for this; EPERM: a security policy's refusal.
  if (errno == ENOENT || errno == EPERM) return Publish::Unsupported;
  return Publish::Failed;
}

Publish LinkByProcPath(int fd, const std::string& path) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return Publish::Done;
  }
  if (errno == EEXIST) return Publish::NameTaken;
  // ENOENT: no /proc, or the folder is gone; the next way tells which.
  if (errno == ENOENT) return Publish::Unsupported;
  return Publish::Failed;
}

Publish PublishByRename(const std::string& temp, const std::string& path) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return Publish::Done;
  }
  if (errno == EEXIST) return Publish::NameTaken;
  if (errno == EINVAL || errno == ENOSYS) return Publish::Unsupported;
  return Publish::Failed;
}

Publish PublishByLink(const std::string& temp, const std::string& path) {
  if (link(temp.c_str(), path.c_str()) == 0) return Publish::Done;
  if (errno == EEXIST) return Publish::NameTaken;
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) return Publish::Unsupported;
  return Publish::Failed;
}

Publish PublishOverPlaceholder(const std::string& temp, const std::string& path) {
  const FileDescriptor placeholder(
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
  if (!placeholder.valid()) return errno == EEXIST ? Publish::NameTaken : Publish::Failed;
  struct stat made {};
  struct stat named {};
  // Only the placeholder made here is replaced: a file that another program put under the name
  // in the meantime stays, and this one then fails.
  if (fstat(placeholder.get(), &made) == 0 && lstat(path.c_str(), &named) == 0 &&
      made.st_dev == named.st_dev && made.st_ino == named.st_ino &&
      rename(temp.c_str(), path.c_str()) == 0) {
    return Publish::Done;
  }
  const int cause = errno;
  if (lstat(path.c_str(), &named) == 0 && made.st_ino == named.st_ino && named.st_size == 0) {
    unlink(path.c_str());
  }
  errno = cause;
  return Publish::Failed;
}

std::string TemporaryName(const std::string& random, const std::string& finalName) {
  std::string name = std::string(kTemporaryPrefix) + random;
  if (name.size() + 1 + finalName.size() <= kMaxNameBytes) name += "-" + finalName;
  return name;
}

}  // namespace new_file_detail

NewFileResult WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  return new_file_detail::WriteNewFileFrom(Way::Unnamed, path, bytes);
}

NewFileResult CopyToNewFile(const std::string& sourcePath, const std::string& path) {
  return new_file_detail::CopyToNewFileFrom(Way::Unnamed, sourcePath, path);
}

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Removes one leftover temporary of folderFd unless a running KOB holds it, and the empty
// placeholder its name points at; true if it removed the temporary.
bool RemoveLeftover(int folderFd, const std::string& name) {
  const FileDescriptor file(
      openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (!file.valid() || fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
  if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;  // being written right now
  // Named meanwhile by the program that wrote it: it is someone's picture now.
  struct stat named {};
  if (fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
    return false;
  }
  const std::size_t finalAt = std::strlen(new_file_detail::kTemporaryPrefix) + kRandomLetters + 1;
  if (name.size() > finalAt && name[finalAt - 1] == '-') {
    const std::string finalName = name.substr(finalAt);
    struct stat placeholder {};
    if (fstatat(folderFd, finalName.c_str(), &placeholder, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(placeholder.st_mode) && placeholder.st_size == 0) {
      unlinkat(folderFd, finalName.c_str(), 0);
    }
  }
  return unlinkat(folderFd, name.c_str(), 0) == 0;
}

// Only a name as TemporaryName makes it: the prefix, the random letters, then the end or "-" and
// the final name; a hidden file of the user's own that merely starts like one is left alone.
bool IsTemporaryName(const std::string& name) {
  const std::size_t randomAt = std::strlen(new_file_detail::kTemporaryPrefix);
  const std::size_t randomEnd = randomAt + kRandomLetters;
  if (!name.starts_with(new_file_detail::kTemporaryPrefix) || name.size() < randomEnd) {
    return false;
  }
  for (std::size_t i = randomAt; i < randomEnd; ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return name.size() == randomEnd || name[randomEnd] == '-';
}

}  // namespace

int RemoveUnfinishedFiles(const std::string& folder) {
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return 0;
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (IsTemporaryName(name)) leftovers.push_back(name);
  }
  int removed = 0;
  for (const std::string& name : leftovers) {
    if (RemoveLeftover(dirfd(dir.get()), name)) ++removed;
  }
  return removed;
}

}  // namespace kob
