// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "platform/window_system.h"

namespace kob {

std::optional<std::string> SelectedListText(const WindowSystem& window, ControlId list) {
  const int index = window.ListSelection(list);
  if (index < 0) return std::nullopt;
  return window.ListEntryText(list, index);
}

}  // namespace kob
