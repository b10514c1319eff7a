// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kob {

enum class NewFileResult {
  Written,    // the file exists under its final name, complete
  NameTaken,  // a file or folder of that name already exists; it was left as it was
  Failed,     // the folder is missing or not writable, the disk is full, an I/O error
  // CopyToNewFile only: the source is missing, not a regular file or could not be read.
  SourceUnreadable,
};

// Writes bytes as a new file at path. The bytes go to a file in the same folder that has no name
// yet (O_TMPFILE) or, where the file system has no such files, a hidden temporary name; it takes
// the final name only when complete and only if no file of that name exists: a crash, a kill or a
// full disk never leaves a partial file under a final name, on any file system, and no existing
// file is ever replaced. On any failure nothing of the write stays behind, and errno says why;
// after a kill, a hidden temporary (and on FUSE cards an empty placeholder) may stay, which
// RemoveUnfinishedFiles removes.
NewFileResult WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Copies the file at sourcePath as a new file at path, with the guarantees of WriteNewFile, in
// pieces: the kernel copies them (copy_file_range), or a loop through a buffer of 1 MiB where the
// file systems refuse that, so the memory used does not grow with the file.
NewFileResult CopyToNewFile(const std::string& sourcePath, const std::string& path);

// Removes what WriteNewFile and CopyToNewFile of an earlier run, killed or cut off, left in folder:
// their hidden temporaries that no running KOB holds (each is flocked while it is written) and
// the empty placeholders made for them. Gives how many unfinished files it removed.
int RemoveUnfinishedFiles(const std::string& folder);

// The ways in which WriteNewFile and CopyToNewFile make a new file and give it its final name,
// tried in this order until one is supported by the file system; open to the tests, so that each
// can be run on any file system.
namespace new_file_detail {

// tmpfs, ext4, xfs, btrfs have unnamed files; the kernel's vfat has none but renames without
// replacing; FUSE drivers of cards (fusefat, exfat-fuse) and ntfs-3g offer only the last way.
enum class Way {
  Unnamed,      // O_TMPFILE, then linkat: a killed process leaves nothing at all
  Named,        // a hidden ".kob-" file, then renamed or linked: a kill can leave it behind
  // the hidden file whole, then an empty placeholder made exclusively under the final name and
  // the hidden file renamed over it: a kill can leave the hidden file and an empty placeholder
  Placeholder,
};

// WriteNewFile and CopyToNewFile that start with the way first, as on a file system that offers
// none of the ways before it.
NewFileResult WriteNewFileFrom(Way first, const std::string& path,
                               std::span<const std::uint8_t> bytes);
NewFileResult CopyToNewFileFrom(Way first, const std::string& sourcePath, const std::string& path);

enum class Publish {
  Done,         // the file is under its final name
  NameTaken,    // a file of that name exists and was not touched
  Unsupported,  // the file system does not offer this way; nothing was changed
  Failed,       // nothing under the final name
};

// The names an unnamed file (fd opened with O_TMPFILE) can take: linkat of the descriptor itself
// (AT_EMPTY_PATH), which older kernels allow only with CAP_DAC_READ_SEARCH, then linkat of its
// /proc/self/fd link, which needs /proc. linkat never replaces a name.
Publish LinkByDescriptor(int fd, const std::string& path);
Publish LinkByProcPath(int fd, const std::string& path);
// renameat2 with RENAME_NOREPLACE.
Publish PublishByRename(const std::string& temp, const std::string& path);
// A hard link under the final name; the caller removes the temporary name.
Publish PublishByLink(const std::string& temp, const std::string& path);
// Creates the final name exclusively as an empty placeholder and renames the complete temp over
// it, removing the placeholder on failure: the last resort where neither a rename that refuses to
// replace nor hard links are supported (FAT and exFAT under FUSE, SMB shares).
Publish PublishOverPlaceholder(const std::string& temp, const std::string& path);

// The hidden name of a new file's temporary: the prefix, random letters and the final name, by
// which a placeholder left with it is known; without the final name where the two would be
// longer than a name may be.
inline constexpr char kTemporaryPrefix[] = ".kob-";
std::string TemporaryName(const std::string& random, const std::string& finalName);

}  // namespace new_file_detail

}  // namespace kob
