// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/text_compare.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kob {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

struct OrderCase {
  std::string_view a;
  std::string_view b;
  int sign;  // of CompareIgnoringAsciiCase(a, b)
};

// Letters compare as lower case, so '_' (0x5F) and '[' (0x5B) sort before every letter.
constexpr OrderCase kOrderCases[] = {
    {"A_B.JPG", "AB.JPG", -1},
    {"[.JPG", "a.jpg", -1},
    {"PIC00001.JPG", "pic00002.jpg", -1},
    {"pic00002.jpg", "PIC00010.JPG", -1},
    {"abc", "ABC", 0},
    {"", "", 0},
    {"ab", "abc", -1},
    {"Z", "a", 1},
    {"\xE5\x86\x99.jpg", "z.jpg", 1},  // bytes above 0x7F are unsigned, after every ASCII one
    {"\xC3\x84", "\xC3\xA4", -1},       // only A to Z are folded
};

TEST(TextCompareTest, OrdersBytesIgnoringAsciiCase) {
  for (const OrderCase& c : kOrderCases) {
    EXPECT_EQ(Sign(CompareIgnoringAsciiCase(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(CompareIgnoringAsciiCase(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
  }
}

struct EqualCase {
  std::string_view a;
  std::string_view b;
  bool equal;
};

constexpr EqualCase kEqualCases[] = {
    {"YY-MM-DD-###", "yy-mm-dd-###", true},
    {"\xE5\x86\x99\xE7\x9C\x9F.JPG", "\xE5\x86\x99\xE7\x9C\x9F.jpg", true},
    {"\xEF\xBC\xA1", "\xEF\xBD\x81", false},  // full-width A and a
    {"\xC3\x89", "\xC3\xA9", false},          // É and é
    {"abc", "abcd", false},
    {std::string_view("a\0b", 3), std::string_view("a\0c", 3), false},
    {"", "", true},
};

TEST(TextCompareTest, EqualityIgnoresOnlyAsciiCase) {
  for (const EqualCase& c : kEqualCases) {
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace kob
