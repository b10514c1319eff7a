#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kob {

enum class NewFileResult {
  Written,    // the file exists under its final name, complete
  NameTaken,  // a file or folder of that name already exists; it was left as it was
  Failed,     // the folder is missing or not writable, the disk is full, an I/O error
};

// Writes bytes as a new file at path. The bytes go to a temporary file in the same folder, which
// takes the final name only when complete and only if no file of that name exists (renameat2 with
// RENAME_NOREPLACE, or link and unlink): a crash or a full disk never leaves a partial file, and
// no existing file is ever replaced. On any failure nothing of the write stays behind.
NewFileResult WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes);

// The ways in which WriteNewFile gives a complete temporary file its final name, tried in this
// order until one is supported by the file system; open to the tests, so that each can be run on
// any file system.
namespace new_file_detail {

enum class Publish {
  Done,         // the file is under its final name
  NameTaken,    // a file of that name exists and was not touched
  Unsupported,  // the file system does not offer this way; nothing was changed
  Failed,       // nothing under the final name
};

// renameat2 with RENAME_NOREPLACE.
Publish PublishByRename(const std::string& temp, const std::string& path);
// A hard link under the final name; the caller removes the temporary name.
Publish PublishByLink(const std::string& temp, const std::string& path);
// Creates the final name exclusively and writes bytes into it, removing it on failure: the last
// resort where hard links are not supported (vfat under some drivers, SMB shares).
Publish WriteExclusive(std::span<const std::uint8_t> bytes, const std::string& path);

}  // namespace new_file_detail

}  // namespace kob
