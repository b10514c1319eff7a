// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

namespace kob::test {

// Moves the test process, once, into a mount namespace of its own whose mounts do not reach the
// machine's: whatever a test mounts is gone when the process ends, even after a crash, and the
// programs it starts see the same mounts. False where that is not allowed (no CAP_SYS_ADMIN, or
// threads running); a mount is then made where the machine sees it and removed by its owner.
bool EnterPrivateMounts();

}  // namespace kob::test
