#include "platform/window_system.h"

namespace kob {

std::optional<std::string> SelectedListText(const WindowSystem& window, ControlId list) {
  const int index = window.ListSelection(list);
  if (index < 0) return std::nullopt;
  return window.ListEntryText(list, index);
}

}  // namespace kob
