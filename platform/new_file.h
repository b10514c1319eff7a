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

}  // namespace kob
