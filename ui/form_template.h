// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <array>
#include <string_view>

namespace kob {

enum class ControlKind {
  ListBox,
  DropDownList,  // list only, not editable
  DropDownEdit,  // a drop-down with an edit field
  GroupBox,
  Edit,
  PushButton,
  StaticText,
  StaticFrame,
  ProgressBar,
};

// The styles of a control that change how it looks or behaves here.
enum ControlStyle : unsigned {
  kNoStyle = 0,
  kTabStop = 1u << 0,
  kGroup = 1u << 1,
  kVerticalScroll = 1u << 2,      // a list's scroll bar; for 1018 always shown
  kHorizontalScroll = 1u << 3,    // an edit field that scrolls its text
  kBorder = 1u << 4,
  kCentred = 1u << 5,             // text or title centred horizontally
  kCentredVertically = 1u << 6,
  kSunkenEtched = 1u << 7,
  kOemConvert = 1u << 8,          // kept for the record; UTF-8 needs no conversion
};

inline constexpr int kNoControlId = -1;  // group boxes and labels

// One control of a dialog template, its rectangle in dialog units.
struct ControlTemplate {
  int id;
  ControlKind kind;
  std::string_view text;
  int x;
  int y;
  int width;
  int height;
  unsigned style;
};

// Dialog template 101, the form: 365 x 265 dialog units, its controls in template order, which
// is also the tab order and the drawing order.
inline constexpr int kFormWidthDu = 365;
inline constexpr int kFormHeightDu = 265;
extern const std::array<ControlTemplate, 27> kFormTemplate;

// Dialog template 132, the confirmation of a deletion: 103 x 47 dialog units.
inline constexpr int kConfirmWidthDu = 103;
inline constexpr int kConfirmHeightDu = 47;
extern const std::array<ControlTemplate, 3> kConfirmTemplate;

// Dialog template 100, the About box: 217 x 55 dialog units. Id 0 is the icon.
inline constexpr int kAboutWidthDu = 217;
inline constexpr int kAboutHeightDu = 55;
inline constexpr int kAboutIconId = 0;
extern const std::array<ControlTemplate, 5> kAboutTemplate;

// The base units of a dialog font: its average character width and its height, in pixels.
struct DialogBaseUnits {
  int width = 0;
  int height = 0;
};

// Dialog units to pixels as the platform maps a dialog rectangle: x x width / 4, y x height / 8,
// rounded to the nearest pixel.
int DialogXToPixels(int x, const DialogBaseUnits& base);
int DialogYToPixels(int y, const DialogBaseUnits& base);

}  // namespace kob
