// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/conversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/support/recording_window_system.h"
#include "settings/conversion_settings.h"

namespace kob {
namespace {

using test::RecordingWindowSystem;

// One row of the exact comparison. MakeComment's result is compared as a whole string, so the line
// break, the padding blanks and the two trailing blanks all count.
struct CommentCase {
  // The year has two digits: 70 gives 1970 and 97 gives 1997, while 69 gives 2069 and 0 gives
  // 2000. The rows at 69 and 70 pin the turn of the century.
  PictureDate date;
  ListTexts texts;
  const char* bytes;
};

TEST(MakeComment, ExactBytes) {
  const ListTexts defaults;
  // Month, day and hour are padded with a blank, minutes and seconds with a zero: 9, 7, 2 becomes
  // " 9:07:02".
  const CommentCase cases[] = {
      {{97, 8, 13, 13, 5, 9}, {"1.10", "1.00", "0.95", "1.00", "75"},
       "1997/ 8/13  13:05:09\r\nR=1.10 G=1.00 B=0.95 S=1.00 Q=75  "},
      {{3, 3, 5, 9, 7, 2}, defaults, "2003/ 3/ 5   9:07:02\r\nR=1.00 G=1.00 B=1.00 S=1.00 Q=75  "},
      {{70, 1, 1, 0, 0, 0}, defaults, "1970/ 1/ 1   0:00:00\r\nR=1.00 G=1.00 B=1.00 S=1.00 Q=75  "},
      {{69, 12, 31, 23, 59, 59}, {"0.30", "2.50", "1.00", "3.00", "100"},
       "2069/12/31  23:59:59\r\nR=0.30 G=2.50 B=1.00 S=3.00 Q=100  "},
      {{0, 1, 1, 0, 0, 0}, defaults, "2000/ 1/ 1   0:00:00\r\nR=1.00 G=1.00 B=1.00 S=1.00 Q=75  "},
  };
  for (const CommentCase& c : cases) {
    EXPECT_EQ(MakeComment(c.date, c.texts), c.bytes);
  }
}

TEST(MakeComment, TextsAreHeldIn32ByteFields) {
  ListTexts texts;
  // Of 40 digits, 31 are kept, as the field's last byte is the terminator. Finding " G=" straight
  // after them shows that the cut text does not disturb what follows.
  texts.red = std::string(40, '7');
  const std::string comment = MakeComment({97, 8, 13, 13, 5, 9}, texts);
  EXPECT_NE(comment.find(std::string("R=").append(31, '7').append(" G=")), std::string::npos);
}

TEST(CommentTexts, OnlyTheOptionsThatAreOnTakeTheListTexts) {
  const ListTexts selected{"1.20", "1.10", "0.90", "1.50", "95"};
  struct Case {
    bool gamma, saido, quality;
    ListTexts expected;
  };
  // Gamma switches the three colours together. An option that is off gives the default text,
  // whatever the list has selected.
  const Case cases[] = {
      {false, false, false, ListTexts{}},
      {true, false, false, {"1.20", "1.10", "0.90", "1.00", "75"}},
      {false, true, false, {"1.00", "1.00", "1.00", "1.50", "75"}},
      {false, false, true, {"1.00", "1.00", "1.00", "1.00", "95"}},
      {true, true, true, selected},
  };
  for (const Case& c : cases) {
    const ListTexts t = CommentTexts(selected, c.gamma, c.saido, c.quality);
    // All five texts appear in the comment, so comparing comments compares each of them.
    EXPECT_EQ(MakeComment({97, 8, 13, 13, 5, 9}, t), MakeComment({97, 8, 13, 13, 5, 9}, c.expected));
  }
}

TEST(ReadFormValues, ReadsTheSelectedLinesAndKeepsDefaultsWithoutASelection) {
  RecordingWindowSystem window;
  // Nothing is selected in the window yet, so each value has to come from the defaults.
  FormValues none = ReadFormValues(window);
  EXPECT_EQ(none.texts.red, "1.00");
  EXPECT_EQ(none.texts.quality, "75");
  EXPECT_EQ(none.targetWidth, 640);  // the default size line
  EXPECT_EQ(none.quality, 75);

  window.SelectListText(ControlId::GammaRedList, "1.20");
  window.SelectListText(ControlId::GammaBlueList, "0.95");
  window.SelectListText(ControlId::SaturationList, "1.50");
  window.SelectListText(ControlId::QualityList, std::string(kQualityList[0]));
  window.SelectListText(ControlId::SizeList, "160x120");
  // The window's locale may write numbers with a decimal comma; the lists' texts use a point.
  const char* saved = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const FormValues values = ReadFormValues(window);
  // setlocale returns null when the locale is not installed, and then nothing was changed.
  // Otherwise the point must come back, or later tests would parse numbers with a comma.
  if (saved != nullptr) std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(values.texts.red, "1.20");
  // Green was left without a selection and keeps its default beside the selected lists.
  EXPECT_EQ(values.texts.green, "1.00");
  EXPECT_DOUBLE_EQ(values.gammaRed, 1.2);
  EXPECT_DOUBLE_EQ(values.gammaBlue, 0.95);
  EXPECT_DOUBLE_EQ(values.saturation, 1.5);
  EXPECT_EQ(values.quality, ParseLeadingInt(kQualityList[0]));
  EXPECT_EQ(values.targetWidth, 160);
}

// Leading blanks are skipped, parsing stops at the first character that does not belong to the
// number, and text without a number gives 0.
TEST(ParseListText, AsTheProgramReadsNumbers) {
  EXPECT_DOUBLE_EQ(ParseListDouble(" 1.05"), 1.05);
  EXPECT_DOUBLE_EQ(ParseListDouble("abc"), 0.0);
  EXPECT_EQ(ParseLeadingInt("75"), 75);
  EXPECT_EQ(ParseLeadingInt("640x480"), 640);
  EXPECT_EQ(ParseLeadingInt("x"), 0);
}

}  // namespace
}  // namespace kob
