// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The parent folder that kob-batch makes an output folder in, the profile's save writes beside
// and the run asks after when a picture cannot be read.

#include "platform/path_names.h"

#include <gtest/gtest.h>

namespace kob {
namespace {

TEST(ParentFolderTest, OfFilesFoldersBareNamesAndTheRoot) {
  const struct {
    const char* path;
    const char* parent;
  } cases[] = {
      {"/media/me/card/DCIM/100CANON/IMG_0001.JPG", "/media/me/card/DCIM/100CANON"},
      {"/home/me/out/", "/home/me"},   {"/home/me/out///", "/home/me"},
      {"/kob.ini", "/"},               {"/", "/"},
      {"out", "."},                    {"pictures/out", "pictures"},
      {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
}

}  // namespace
}  // namespace kob
