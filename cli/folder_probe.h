// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

namespace kob {

// Whether a new file can be written in folder: one of one byte is made there and removed again (a
// file without a name where the file system allows it, else a hidden name). 0 when it could, else
// the errno the attempt met (EACCES, EPERM for an immutable folder, EROFS, ENOSPC, ENOENT, ...).
// Permissions alone cannot say it: they stop no root and know nothing of a read-only mount.
int FolderWriteError(const std::string& folder);

}  // namespace kob
