// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/form_template.h"

namespace kob {

namespace {

// The platform's MulDiv: a x b / c rounded half away from zero.
int MulDivRounded(int a, int b, int c) {
  // Widening a alone is enough, because b is then converted too and the multiplication runs in 64
  // bits. Two int factors can't overflow it, whereas an int product could before the division
  // brings it back into range.
  const long long product = static_cast<long long>(a) * b;
  // c must be positive. The divisors used below, 4 and 8, give exact halves of 2 and 4.
  const long long half = c / 2;
  // Integer division truncates toward zero, so half is moved away from zero on the side of the
  // product's sign. For 9 x 6 / 4 = 13.5 this gives 56 / 4 = 14, and for -9 it gives -56 / 4 =
  // -14; adding half to the negative product would give -52 / 4 = -13.
  const long long rounded = product >= 0 ? (product + half) / c : (product - half) / c;
  // The quotient has to fit an int again; nothing checks it here.
  return static_cast<int>(rounded);
}

// The overlay button 1025 does not use this style, which keeps it out of the Tab order.
constexpr unsigned kPlainButton = kTabStop;
// Shared by 1030 to 1033, the last adding kGroup. 1017 and 1034 spell out the same two flags
// themselves, so a change here doesn't reach them.
constexpr unsigned kGammaListStyle = kVerticalScroll | kTabStop;

}  // namespace

// Every control that takes input is a Tab stop, so that the keyboard alone reaches it; the status
// overlay only shows the run's state and takes no focus.
// clang-format off
const std::array<ControlTemplate, 27> kFormTemplate = {{
  {1018, ControlKind::ListBox,      "",                 8,  95, 124, 170, kVerticalScroll | kBorder | kTabStop},
  {1030, ControlKind::DropDownList, "",                18,  70,  32, 215, kGammaListStyle},
  {1031, ControlKind::DropDownList, "",                48,  70,  32, 220, kGammaListStyle},
  {1032, ControlKind::DropDownList, "",                78,  70,  32, 220, kGammaListStyle},
  {1033, ControlKind::DropDownList, "",               114,  70,  32, 215, kGammaListStyle | kGroup},
  {kNoControlId, ControlKind::GroupBox, "色 調 調 整",   9,  44, 145,  46, kCentred | kGroup},
  {1017, ControlKind::DropDownEdit, "",               170,  70,  31, 160, kVerticalScroll | kTabStop},
  {1034, ControlKind::DropDownList, "",               206,  70,  50, 135, kVerticalScroll | kTabStop},
  {kNoControlId, ControlKind::GroupBox, "出 力 形 式", 161,  44, 100,  46, kCentred | kGroup},
  {1000, ControlKind::Edit,         "",                19,  22,  77,  14, kBorder | kHorizontalScroll | kTabStop},
  {1001, ControlKind::Edit,         "",               131,  22, 107,  14, kBorder | kHorizontalScroll | kTabStop},
  {1023, ControlKind::DropDownEdit, "",               276,  22,  77,  71, kHorizontalScroll | kOemConvert | kTabStop},
  {kNoControlId, ControlKind::GroupBox, "",             9,   2, 355,  40, kNoStyle},
  {1027, ControlKind::PushButton,   "γ補正 (ＲＧＢ)",   19,  55,  90,  13, kPlainButton},
  {1028, ControlKind::PushButton,   "彩度",           114,  55,  31,  13, kPlainButton},
  {1037, ControlKind::PushButton,   "画質",           171,  55,  30,  13, kPlainButton},
  {1035, ControlKind::PushButton,   "ｻｲｽﾞ変更",        206,  55,  45,  13, kPlainButton},
  {1020, ControlKind::PushButton,   "変換開始",        269,  68,  44,  20, kPlainButton},
  {1021, ControlKind::PushButton,   "終了",           320,  68,  39,  20, kPlainButton},
  {1002, ControlKind::PushButton,   "参照",            99,  22,  25,  14, kPlainButton},
  {1003, ControlKind::PushButton,   "参照",           241,  22,  25,  14, kPlainButton},
  {kNoControlId, ControlKind::StaticText, "ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ",       30, 12,  60, 8, kCentred | kGroup},
  {kNoControlId, ControlKind::StaticText, "変換ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ",   136, 12, 100, 8, kCentred | kGroup},
  {kNoControlId, ControlKind::StaticText, "ﾌｧｲﾙ名先頭文字",       281, 12,  64, 8, kCentred | kGroup},
  {1019, ControlKind::StaticFrame,  "",               139,  95, 225, 170, kSunkenEtched},
  {1025, ControlKind::PushButton,   "画像出力中",      217, 114,  65,  14, kCentred | kCentredVertically},
  {1036, ControlKind::ProgressBar,  "Progress1",      269,  49,  90,  12, kNoStyle},
}};

// The size must agree with the extern declaration in the header. Too many entries fail to compile,
// but too few leave zeroed ones at the end, which read as list boxes with id 0 and no size. The &
// marks the letter that presses the button together with Alt.
const std::array<ControlTemplate, 3> kConfirmTemplate = {{
  {kNoControlId, ControlKind::StaticText, "このファイルを消去しますか？", 9, 9, 88, 8, kNoStyle},
  {1, ControlKind::PushButton, "はい(&Y)",   10, 25, 37, 14, kTabStop},
  {2, ControlKind::PushButton, "いいえ(&N)", 55, 25, 37, 14, kTabStop},
}};

// The version is the program's, as the caption shows it, and takes more room than "ver.0.1": the
// platform line goes below it.
const std::array<ControlTemplate, 5> kAboutTemplate = {{
  {kAboutIconId, ControlKind::StaticFrame, "", 11, 17, 21, 20, kNoStyle},
  {kNoControlId, ControlKind::StaticText, "KOB  -  Jpeg to Jpeg Converter", 40, 15, 127, 8, kNoStyle},
  {kNoControlId, ControlKind::StaticText, "ver." KOB_VERSION, 42, 30, 60, 8, kNoStyle},
  {kNoControlId, ControlKind::StaticText, "(Linux 版  Qt 6, libjpeg-turbo)", 42, 40, 130, 8, kNoStyle},
  {1, ControlKind::PushButton, "OK", 180, 15, 25, 25, kTabStop},
}};
// clang-format on

int DialogXToPixels(int x, const DialogBaseUnits& base) { return MulDivRounded(x, base.width, 4); }

// Positions and heights are rounded separately, so a sum of converted values can differ by a pixel
// from the converted sum: with a base height of 13, 55 gives 89 and 13 gives 21, together 110, but
// 68 gives 111. A base left at its default 0 turns every length into 0.
int DialogYToPixels(int y, const DialogBaseUnits& base) { return MulDivRounded(y, base.height, 8); }

}  // namespace kob
