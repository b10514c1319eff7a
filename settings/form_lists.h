// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "platform/control_id.h"
#include "settings/conversion_settings.h"

namespace kob {

// Which control of the form holds which fixed list, in the order the form fills them: the window
// fills its drop-downs from it, and kob-batch's window system and the tests' answer from it.
struct FormList {
  ControlId id;
  std::span<const std::string_view> entries;
};

inline constexpr std::array<FormList, 7> kFormLists = {{
    {ControlId::GammaRedList, kGammaList},
    {ControlId::GammaGreenList, kGammaList},
    {ControlId::GammaBlueList, kGammaList},
    {ControlId::SaturationList, kSaturationList},
    {ControlId::QualityList, kQualityList},
    {ControlId::SizeList, kSizeList},
    {ControlId::PatternList, kPatternList},
}};

// The entries of the list a control holds; none for a control that holds no list.
constexpr std::span<const std::string_view> FormListEntries(ControlId id) {
  for (const FormList& list : kFormLists) {
    if (list.id == id) return list.entries;
  }
  return {};
}

}  // namespace kob
