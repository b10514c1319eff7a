// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "cli/kob_batch.h"

int main(int argc, char** argv) { return kob::RunKobBatch(argc, argv); }
