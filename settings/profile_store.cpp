// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "settings/profile_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string_view>

#include "platform/file_descriptor.h"
#include "platform/path_names.h"
#include "platform/utf8.h"
#include "settings/profile_text.h"

namespace kob {

namespace {

// A profile holds a few hundred bytes; a file a thousand times larger than any kept by hand is
// something else put in its place (a disk image, a log), and reading it would only take memory.
constexpr std::size_t kMaxProfileBytes = std::size_t{1} << 20;  // 1 MiB

enum class ReadOutcome { Read, Missing, Failed };

ReadOutcome ReadProfileBytes(const std::string& path, std::string& bytes) {
  // Without blocking: opening a named pipe would otherwise wait for a writer forever.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? ReadOutcome::Missing : ReadOutcome::Failed;
  }
  struct stat status {};
  if (fstat(file.get(), &status) != 0) return ReadOutcome::Failed;
  if (!S_ISREG(status.st_mode)) {
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return ReadOutcome::Failed;
  }
  if (static_cast<std::uint64_t>(status.st_size) > kMaxProfileBytes) {
    errno = EFBIG;
    return ReadOutcome::Failed;
  }
  char chunk[16384];
  for (;;) {
    const ssize_t got = read(file.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReadOutcome::Failed;
    }
    if (got == 0) return ReadOutcome::Read;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > kMaxProfileBytes) {  // grown while read
      errno = EFBIG;
      return ReadOutcome::Failed;
    }
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, and no NUL byte (found
// only in a binary file put in the profile's place).
bool IsProfileText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8CharacterLength(text, i);
    if (length == 0 || text[i] == '\0') return false;
    i += length;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Integers as the platform's profile reads them: blanks, an optional sign, decimal digits, and
// anything after them ignored; a text starting otherwise is 0. Values beyond int are clamped.
int ReadProfileInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The file a save replaces: the target of a symbolic link (a profile kept with the user's other
// settings elsewhere stays a link, also before its target exists), or the path itself.
std::string ResolvedTarget(const std::string& path) {
  if (char* resolved = realpath(path.c_str(), nullptr); resolved != nullptr) {
    std::string target = resolved;
    std::free(resolved);
    return target;
  }
  std::string target = path;
  for (int depth = 0; depth < 40; ++depth) {  // the kernel's own limit on links followed
    char link[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
    if (length < 0) return target;
    const std::string next(link, static_cast<std::size_t>(length));
    target = next.starts_with('/') ? next : ParentFolder(target) + "/" + next;
  }
  return path;
}

// Makes every missing folder of path, private to the user as XDG base folders are.
bool MakeFolders(const std::string& folder) {
  struct stat status {};
  if (stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A hidden name beside target that another save (of this or another process) will not pick; the
// caller still creates it exclusively.
std::string TemporaryName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const std::string name = target.substr(target.rfind('/') + 1);
  return ParentFolder(target) + "/." + name + "." + std::to_string(getpid()) + "-" +
         std::to_string(counter++) + "-" + std::to_string(seed() % 1000000) + ".tmp";
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The new file gets the mode of the one it replaces (or that of any new file), and its bytes
// are on the disk before it takes a name.
bool FillFile(int fd, const struct stat* replaced, std::string_view text) {
  if (replaced != nullptr && fchmod(fd, replaced->st_mode & 07777) != 0) return false;
  return WriteAll(fd, text) && fsync(fd) == 0;
}

// Gives an unnamed file (O_TMPFILE) a temporary name; false when the file system refuses.
bool NameUnnamedFile(int fd, const std::string& target, std::string& temporaryPath) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = TemporaryName(target);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporaryPath.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    // Without /proc, AT_EMPTY_PATH does the same (for root).
    if (errno == ENOENT &&
        linkat(fd, "", AT_FDCWD, temporaryPath.c_str(), AT_EMPTY_PATH) == 0) {
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Writes text to a complete temporary file beside target and gives its name. The bytes go first
// to an unnamed file of the folder, named only when complete, so that a process killed while it
// writes leaves nothing behind; where the file system has no unnamed files, to a named one.
std::optional<std::string> WriteTemporaryBeside(const std::string& target,
                                                const struct stat* replaced,
                                                std::string_view text) {
  std::string temporaryPath;
  if (FileDescriptor unnamed(
          open(ParentFolder(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
      unnamed.get() >= 0) {
    if (!FillFile(unnamed.get(), replaced, text)) return std::nullopt;
    if (NameUnnamedFile(unnamed.get(), target, temporaryPath)) {
      if (unnamed.Close()) return temporaryPath;
      unlink(temporaryPath.c_str());
      return std::nullopt;
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = TemporaryName(target);
    FileDescriptor file(
        open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    const bool ok = FillFile(file.get(), replaced, text);
    if (file.Close() && ok) return temporaryPath;
    unlink(temporaryPath.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

// Writes text to a new file beside target and renames it over target: whatever happens, target
// holds either its old bytes or all of the new ones.
// A profile the user made read-only is not replaced behind their back. For root every access
// test passes, so the mode's write bits are looked at as well.
bool IsProtected(const std::string& target) {
  struct stat old {};
  return stat(target.c_str(), &old) == 0 &&
         ((old.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0);
}

bool ReplaceFile(const std::string& target, const std::string& text) {
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (IsProtected(target)) return false;
  if (!MakeFolders(ParentFolder(target))) return false;
  const std::optional<std::string> temporaryPath =
      WriteTemporaryBeside(target, exists ? &old : nullptr, text);
  if (!temporaryPath) return false;
  if (rename(temporaryPath->c_str(), target.c_str()) != 0) {
    unlink(temporaryPath->c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const FileDescriptor folder(open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) fsync(folder.get());
  return true;
}

// Holds an exclusive flock on a lock file beside target while it lives, so that two programs'
// saves (two windows, the window and kob-batch's user) never interleave their read and write.
class ProfileLock {
 public:
  explicit ProfileLock(const std::string& target)
      : file_(open(LockPath(target).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (file_.get() < 0) return;
    // A save takes a few milliseconds; a holder that keeps it for seconds is stuck, and this save
    // then fails (and says so) rather than hanging the window.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      if (flock(file_.get(), LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      usleep(kLockPauseMicroseconds);
    }
  }
  bool held() const { return held_; }

  static std::string LockPath(const std::string& target) {
    return ParentFolder(target) + "/." + target.substr(target.rfind('/') + 1) + ".lock";
  }

 private:
  static constexpr int kLockAttempts = 500;
  static constexpr useconds_t kLockPauseMicroseconds = 10'000;  // 500 x 10 ms: 5 s in all
  FileDescriptor file_;
  bool held_ = false;
};

// A key as the profile finds it: without regard to letter case.
std::string FoldedKey(std::string_view section, std::string_view key) {
  std::string folded;
  for (const char c : section) folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  folded += '\n';  // a line break is in no name
  for (const char c : key) folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return folded;
}

}  // namespace

struct ProfileStore::Impl {
  explicit Impl(std::string profilePath) : path(std::move(profilePath)) {}

  void EnsureLoaded() {
    if (!loaded) Load();
  }

  ProfileLoadResult Load() {
    text = ProfileText();
    known = ProfileText();
    changes.clear();
    loaded = true;
    writable = true;
    std::string bytes;
    switch (ReadProfileBytes(path, bytes)) {
      case ReadOutcome::Missing:
        return ProfileLoadResult::Missing;
      case ReadOutcome::Failed:
        writable = false;
        return ProfileLoadResult::Unreadable;
      case ReadOutcome::Read:
        break;
    }
    if (!IsProfileText(bytes)) {
      writable = false;
      errno = EILSEQ;
      return ProfileLoadResult::Unreadable;
    }
    text = ProfileText(bytes);
    known = text;
    return ProfileLoadResult::Loaded;
  }

  void Write(const std::string& section, const std::string& key, const std::string& value) {
    if (!text.SetValue(section, key, value)) return;
    // Only what this program changed goes into the file at a save; a value set back to what it
    // read is no change.
    const std::string folded = FoldedKey(section, key);
    if (known.Value(section, key) == value) {
      changes.erase(folded);
    } else {
      changes[folded] = Change{section, key, value};
    }
  }

  // The file read again under the lock, with this program's changes put into it: lines, keys and
  // sections that others wrote since the load stay, as do their values of keys not changed here.
  bool Save() {
    EnsureLoaded();
    if (!writable) return false;
    const std::string target = ResolvedTarget(path);
    if (IsProtected(target) || !MakeFolders(ParentFolder(target))) return false;
    const ProfileLock lock(target);
    if (!lock.held()) return false;
    std::string bytes;
    const ReadOutcome read = ReadProfileBytes(target, bytes);
    // What another program left that is no profile text is never written over.
    if (read == ReadOutcome::Failed || (read == ReadOutcome::Read && !IsProfileText(bytes))) {
      return false;
    }
    ProfileText merged(read == ReadOutcome::Read ? bytes : std::string());
    for (const auto& [folded, change] : changes) {
      merged.SetValue(change.section, change.key, change.value);
    }
    if (!ReplaceFile(target, merged.Serialise())) return false;
    for (const auto& [folded, change] : changes) {
      known.SetValue(change.section, change.key, change.value);
    }
    changes.clear();
    text = std::move(merged);
    return true;
  }

  struct Change {
    std::string section;
    std::string key;
    std::string value;
  };

  std::string path;
  ProfileText text;
  // The values as this program knows the file to hold them: as read at the load, then as it saved
  // them; and what it changed since, in the order of the keys.
  ProfileText known;
  std::map<std::string, Change> changes;
  bool loaded = false;
  bool writable = true;
};

ProfileStore::ProfileStore(std::string path) : impl_(std::make_unique<Impl>(std::move(path))) {}

ProfileStore::~ProfileStore() = default;

ProfileLoadResult ProfileStore::Load() { return impl_->Load(); }

bool ProfileStore::Save() { return impl_->Save(); }

bool ProfileStore::writable() const {
  impl_->EnsureLoaded();
  return impl_->writable;
}

const std::string& ProfileStore::path() const { return impl_->path; }

std::string ProfileStore::GetProfileString(const std::string& section, const std::string& key,
                                           const std::string& defaultText) const {
  impl_->EnsureLoaded();
  return impl_->text.Value(section, key).value_or(defaultText);
}

int ProfileStore::GetProfileInt(const std::string& section, const std::string& key,
                                int defaultValue) const {
  impl_->EnsureLoaded();
  const std::optional<std::string> value = impl_->text.Value(section, key);
  return value ? ReadProfileInteger(*value) : defaultValue;
}

void ProfileStore::WriteProfileString(const std::string& section, const std::string& key,
                                      const std::string& text) {
  impl_->EnsureLoaded();
  // A text the next load would refuse (not UTF-8) or split (a line break) is not stored: the
  // entry keeps its previous value.
  if (!IsProfileText(text)) return;
  impl_->Write(section, key, text);
}

void ProfileStore::WriteProfileInt(const std::string& section, const std::string& key,
                                   int value) {
  WriteProfileString(section, key, std::to_string(value));
}

std::string DefaultProfilePath() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome != nullptr && configHome[0] == '/') return std::string(configHome) + "/kob.ini";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = (user != nullptr && user->pw_dir != nullptr) ? user->pw_dir : nullptr;
  }
  if (home == nullptr) return "kob.ini";
  return std::string(home) + "/.config/kob.ini";
}

}  // namespace kob
