#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <utility>

namespace kob {

namespace {

using new_file_detail::Publish;

// 0666: the file is created as any program creates one, so the umask and default ACLs apply.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
constexpr int kNameAttempts = 100;

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const std::size_t chunk = left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30);
    const ssize_t written = write(fd, next, chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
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
  std::string suffix(10, 'x');  // 62^10 names: about 59 of the 64 random bits
  for (char& c : suffix) {
    c = kAlphabet[value % 62];
    value /= 62;
  }
  return suffix;
}

// A temporary file in the target's folder that is removed unless it took its final name.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }

  bool Create(const std::string& folderPrefix) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::string candidate = folderPrefix + ".kob-" + RandomSuffix();
      const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
      if (fd >= 0) {
        fd_ = fd;
        path_ = std::move(candidate);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  bool Write(std::span<const std::uint8_t> bytes) { return WriteAll(fd_, bytes); }

  // Close reports what the disk refused late (ENOSPC, EIO, a network file system's quota).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

  void KeepName() { path_.clear(); }  // it was renamed: the name is no longer ours
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

namespace new_file_detail {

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

Publish WriteExclusive(std::span<const std::uint8_t> bytes, const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return errno == EEXIST ? Publish::NameTaken : Publish::Failed;
  const bool written = WriteAll(fd, bytes);
  const bool closed = close(fd) == 0;
  if (written && closed) return Publish::Done;
  unlink(path.c_str());
  return Publish::Failed;
}

}  // namespace new_file_detail

NewFileResult WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::size_t slash = path.rfind('/');
  if (path.empty() || slash + 1 == path.size()) return NewFileResult::Failed;  // names no file
  // Spares the whole write when the name is plainly taken; the final step decides anyway.
  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0) return NewFileResult::NameTaken;

  TempFile temp;
  const std::string folderPrefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (!temp.Create(folderPrefix) || !temp.Write(bytes) || !temp.Close()) {
    return NewFileResult::Failed;
  }
  Publish published = new_file_detail::PublishByRename(temp.path(), path);
  if (published == Publish::Done) temp.KeepName();
  if (published == Publish::Unsupported) {
    published = new_file_detail::PublishByLink(temp.path(), path);
  }
  if (published == Publish::Unsupported) {
    published = new_file_detail::WriteExclusive(bytes, path);
  }
  switch (published) {
    case Publish::Done:
      return NewFileResult::Written;
    case Publish::NameTaken:
      return NewFileResult::NameTaken;
    case Publish::Unsupported:
    case Publish::Failed:
      break;
  }
  return NewFileResult::Failed;
}

}  // namespace kob
