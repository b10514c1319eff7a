#include "ui/settings/profile_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include <SimpleIni.h>

namespace kob {

namespace {

constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    if (fd_ < 0) return true;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

enum class ReadOutcome { Read, Missing, Failed };

ReadOutcome ReadProfileBytes(const std::string& path, std::string& bytes) {
  // Without blocking: opening a named pipe would otherwise wait for a writer forever.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? ReadOutcome::Missing : ReadOutcome::Failed;
  }
  struct stat status {};
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return ReadOutcome::Failed;
  char chunk[16384];
  for (;;) {
    const ssize_t got = read(file.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return ReadOutcome::Failed;
    }
    if (got == 0) return ReadOutcome::Read;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, and no NUL byte (the
// INI parser would stop reading there and a save would drop the rest of the file).
bool IsProfileText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

enum class LineKind { Blank, Comment, Entry, Other };

// Classifies a line as the INI parser does: a comment starts with ';' or '#' after any blanks, a
// section needs its closing ']', a key needs '=' with a name before it.
LineKind Classify(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start == line.size()) return LineKind::Blank;
  const char first = line[start];
  if (first == ';' || first == '#') return LineKind::Comment;
  if (first == '[') {
    return line.find(']', start) != std::string_view::npos ? LineKind::Entry : LineKind::Other;
  }
  const std::size_t equals = line.find('=', start);
  return (equals != std::string_view::npos && equals > start) ? LineKind::Entry
                                                              : LineKind::Other;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

// SimpleIni keeps a comment only in front of the section or key that follows it, and the file's
// opening comment; comments after the last entry (or, in a file of comments alone, after the
// opening block) it drops. They are kept here and written back at the end.
std::string CommentsAfterLastEntry(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t openingBlock = 0;
  while (openingBlock < lines.size() && !lines[openingBlock].empty() &&
         (lines[openingBlock][0] == ';' || lines[openingBlock][0] == '#')) {
    ++openingBlock;
  }
  std::size_t start = openingBlock;
  for (std::size_t i = lines.size(); i > 0; --i) {
    if (Classify(lines[i - 1]) == LineKind::Entry) {
      start = i;
      break;
    }
  }
  std::string comments;
  for (std::size_t i = start; i < lines.size(); ++i) {
    if (Classify(lines[i]) != LineKind::Comment) continue;
    std::string_view line = lines[i];
    while (IsBlank(line.front())) line.remove_prefix(1);
    comments.append(line);
    comments.push_back('\n');
  }
  return comments;
}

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

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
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

// A temporary file beside target, created with the permissions a new file would get.
int CreateTemporaryBeside(const std::string& target, std::string& temporaryPath) {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  const std::string folder = ParentFolder(target);
  const std::string name = target.substr(target.rfind('/') + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = folder + "/." + name + "." + std::to_string(getpid()) + "-" +
                    std::to_string(counter++) + "-" + std::to_string(seed() % 1000000) + ".tmp";
    const int fd = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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

// Writes text to a new file beside target and renames it over target: whatever happens, target
// holds either its old bytes or all of the new ones.
bool ReplaceFile(const std::string& target, const std::string& text) {
  // A profile the user made read-only is not replaced behind their back.
  if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) return false;
  if (!MakeFolders(ParentFolder(target))) return false;
  std::string temporaryPath;
  FileDescriptor file(CreateTemporaryBeside(target, temporaryPath));
  if (file.get() < 0) return false;
  struct stat old {};
  bool ok = true;
  if (stat(target.c_str(), &old) == 0) ok = fchmod(file.get(), old.st_mode & 07777) == 0;
  ok = ok && WriteAll(file.get(), text) && fsync(file.get()) == 0;
  ok = file.Close() && ok;
  ok = ok && rename(temporaryPath.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporaryPath.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const FileDescriptor folder(open(ParentFolder(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) fsync(folder.get());
  return true;
}

bool IsStorableText(const std::string& text) {
  // A line break would end the value and start a line of its own, which the next load would read
  // as another key: such a text is not stored, and the entry keeps its previous value.
  return text.find_first_of(std::string_view("\n\r\0", 3)) == std::string::npos;
}

}  // namespace

struct ProfileStore::Impl {
  explicit Impl(std::string profilePath) : path(std::move(profilePath)) {
    ini.SetUnicode(true);
    // A key written twice by hand is kept twice; the first one is the one read, as on Windows.
    ini.SetMultiKey(true);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
    ini.SetQuotes(false);
    ini.SetAllowKeyOnly(false);
  }

  void EnsureLoaded() {
    if (!loaded) Load();
  }

  ProfileLoadResult Load() {
    ini.Reset();
    loaded = true;
    writable = true;
    hasSignature = false;
    trailingComments.clear();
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
    std::string_view text = bytes;
    if (text.substr(0, kUtf8Signature.size()) == kUtf8Signature) {
      hasSignature = true;
      text.remove_prefix(kUtf8Signature.size());
    }
    if (!IsProfileText(text) || ini.LoadData(text.data(), text.size()) < 0) {
      ini.Reset();
      writable = false;
      return ProfileLoadResult::Unreadable;
    }
    trailingComments = CommentsAfterLastEntry(text);
    return ProfileLoadResult::Loaded;
  }

  bool Save() {
    EnsureLoaded();
    if (!writable) return false;
    std::string text;
    if (ini.Save(text, hasSignature) < 0) return false;
    if (!trailingComments.empty()) {
      if (!text.empty()) text.push_back('\n');
      text += trailingComments;
    }
    return ReplaceFile(ResolvedTarget(path), text);
  }

  std::string path;
  CSimpleIniA ini;
  bool loaded = false;
  bool writable = true;
  bool hasSignature = false;
  std::string trailingComments;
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
  const char* value = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
  return value != nullptr ? std::string(value) : defaultText;
}

int ProfileStore::GetProfileInt(const std::string& section, const std::string& key,
                                int defaultValue) const {
  impl_->EnsureLoaded();
  const char* value = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
  return value != nullptr ? ReadProfileInteger(value) : defaultValue;
}

void ProfileStore::WriteProfileString(const std::string& section, const std::string& key,
                                      const std::string& text) {
  impl_->EnsureLoaded();
  if (!IsStorableText(text)) return;
  // As on Windows, only the first entry of a key written twice by hand takes the value, in its
  // place and spelling; the parser does that when it allows one entry a key, and keeps the rest.
  impl_->ini.SetMultiKey(false);
  impl_->ini.SetValue(section.c_str(), key.c_str(), text.c_str());
  impl_->ini.SetMultiKey(true);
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
