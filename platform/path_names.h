// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <string>

namespace kob {

// The folder that holds path, however many "/" end it: "." for a bare name, "/" for a name at
// the root.
std::string ParentFolder(std::string path);

}  // namespace kob
