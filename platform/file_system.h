// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/new_file.h"

namespace kob {

// A point in time as a file system records it: seconds since 1 January 1970 UTC and nanoseconds.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

struct FileTimes {
  FileTime creation;   // the birth time; the last-write time where the file system records none
  FileTime lastWrite;
};

struct FolderEntry {
  std::string name;             // as the file system reports it, without the folder
  std::int64_t lastWriteTime;   // whole seconds since 1 January 1970 UTC
  bool isFolder;
};

// Which file a name held when it was looked at, and in which folder: another card of the same
// names, a mount point or link re-pointed, a file replaced or rewritten all give another identity.
struct FileIdentity {
  std::uint64_t folderDevice = 0;
  std::uint64_t folderInode = 0;
  std::uint64_t device = 0;  // of the name itself, not of what a link names
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  FileTime lastWrite;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class DeleteResult {
  Deleted,
  Changed,  // the name no longer holds the file identified, or is gone: nothing was deleted
  Failed,   // the file is still there (a write-protected card, a read-only mount); errno says why
};

// The file operations that the batch code needs. LinuxFileSystem implements them on
// std::filesystem and POSIX.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Entries of folder whose names match pattern (a shell pattern such as "*.jpg") in any letter
  // case, in the file system's order. A missing or unreadable folder gives an empty list.
  virtual std::vector<FolderEntry> FindFiles(const std::string& folder,
                                             const std::string& pattern) const = 0;
  virtual bool Exists(const std::string& path) const = 0;       // any file or folder
  virtual bool IsFolder(const std::string& path) const = 0;
  // Both name one folder (the same device and inode): through a link, "." or a second mount.
  virtual bool IsSameFolder(const std::string& a, const std::string& b) const = 0;
  virtual bool MakeFolder(const std::string& path) = 0;         // one level; false if it exists
  // The identity of the file at path now (a link as itself), or nullopt when there is none.
  virtual std::optional<FileIdentity> IdentifyFile(const std::string& path) const = 0;
  // Deletes the file at path only if it is still the one identified, checked and removed
  // through one handle of its folder so that nothing can be put in its place in between.
  virtual DeleteResult DeleteIdentifiedFile(const std::string& path,
                                            const FileIdentity& identity) = 0;
  virtual std::optional<FileTimes> GetFileTimes(const std::string& path) const = 0;
  // Sets the last-write time (Linux cannot set a creation time); the access time is kept.
  virtual bool SetFileTimes(const std::string& path, const FileTimes& times) = 0;
  virtual std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) const = 0;
  // A byte copy of the file at sourcePath as a new file at path, in pieces of bounded size; as
  // CopyToNewFile, it never replaces a file and leaves nothing partial behind.
  virtual NewFileResult CopyToNewFile(const std::string& sourcePath, const std::string& path) = 0;
  // As kob::RemoveUnfinishedFiles: what a killed run left in folder; gives how many.
  virtual int RemoveUnfinishedFiles(const std::string& folder) = 0;
};

class LinuxFileSystem final : public FileSystem {
 public:
  std::vector<FolderEntry> FindFiles(const std::string& folder,
                                     const std::string& pattern) const override;
  bool Exists(const std::string& path) const override;
  bool IsFolder(const std::string& path) const override;
  bool IsSameFolder(const std::string& a, const std::string& b) const override;
  bool MakeFolder(const std::string& path) override;
  std::optional<FileIdentity> IdentifyFile(const std::string& path) const override;
  DeleteResult DeleteIdentifiedFile(const std::string& path, const FileIdentity& identity) override;
  std::optional<FileTimes> GetFileTimes(const std::string& path) const override;
  bool SetFileTimes(const std::string& path, const FileTimes& times) override;
  std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) const override;
  NewFileResult CopyToNewFile(const std::string& sourcePath, const std::string& path) override;
  int RemoveUnfinishedFiles(const std::string& folder) override;
};

}  // namespace kob
