// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format_text.h"
#include "tests/support/recording_window_system.h"

namespace kob {
namespace {

TEST(FormatTextTest, FormatsIntegersCharactersAndTexts) {
  EXPECT_EQ(FormatText("%02d/%02d/%02d", 97, 4, 1), "97/04/01");
  EXPECT_EQ(FormatText("%c%s%4d|", 'D', "SC", 7), "DSC   7|");
  EXPECT_EQ(FormatText("ガンマ補正 %s", "1.0"), "ガンマ補正 1.0");
  EXPECT_EQ(FormatText("%s", ""), "");
}

TEST(FormatTextTest, CutsAt1023BytesNeverInsideACharacter) {
  struct Case {
    std::size_t asciiBefore;  // ASCII bytes before a run of three-byte characters
    std::size_t expected;
  };
  // 1023 = 3 x 341: the run fits exactly after 0 ASCII bytes; after 1 or 2 the last
  // character would be cut, so it goes whole.
  for (const Case c : {Case{0, 1023}, Case{1, 1021}, Case{2, 1022}, Case{3, 1023}}) {
    std::string text(c.asciiBefore, 'a');
    for (int i = 0; i < 400; ++i) text += "画";
    const std::string formatted = FormatText("%s", text.c_str());
    EXPECT_EQ(formatted.size(), c.expected) << c.asciiBefore;
    EXPECT_EQ(formatted, text.substr(0, c.expected));
  }
  const std::string ascii(2000, 'z');
  EXPECT_EQ(FormatText("%s", ascii.c_str()), ascii.substr(0, 1023));
  // A four-byte character cut after one, two or three of its bytes goes whole.
  for (std::size_t before = 1020; before <= 1022; ++before) {
    const std::string text = std::string(before, 'a') + "😀" + "tail";
    EXPECT_EQ(FormatText("%s", text.c_str()), std::string(before, 'a')) << before;
  }
}

TEST(FormatTextTest, ShowFormattedMessageShowsTheFormattedText) {
  test::RecordingWindowSystem window;
  ShowFormattedMessage(window, "JPEGファイル【%s】を読み込めませんでした", "/media/a/DSC1.JPG");
  EXPECT_EQ(window.messages,
            std::vector<std::string>{"JPEGファイル【/media/a/DSC1.JPG】を読み込めませんでした"});
}

}  // namespace
}  // namespace kob
