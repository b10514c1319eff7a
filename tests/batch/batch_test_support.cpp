// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/batch/batch_test_support.h"

namespace kob::test {

void PlacePicture(const std::string& corpusName, const std::string& path,
                  std::int64_t lastWriteSeconds) {
  WriteBytes(path, ReadBytes(CorpusFile(corpusName)));
  SetLastWrite(path, lastWriteSeconds);
}

}  // namespace kob::test
