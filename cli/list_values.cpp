// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "cli/list_values.h"

#include <cctype>

namespace kob {

namespace {

// Finds a typed number or size in a fixed list of texts by comparing numbers without converting
// them to floating point. CanonicalDecimal brings the typed text and each entry to one spelling,
// and equal spellings mean equal numbers, so no rounding can spoil a match. Sizes are split at the
// x first and their halves compared in the same way. The searches return the position of the first
// match, not the value.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The decimal's canonical spelling (no sign, no leading zeros, no trailing fraction zeros), so
// that two spellings of one number compare equal as texts; nullopt when text is no plain decimal.
std::optional<std::string> CanonicalDecimal(std::string_view text) {
  // Only a plus sign is dropped; a minus sign stays and fails the digit test below, as does a
  // space.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // Refuses an empty text, "+" and "."; one side of the point is enough, so ".5" and "5." pass.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  for (const char c : whole) {
    if (!IsDigit(c)) return std::nullopt;
  }
  for (const char c : fraction) {
    if (!IsDigit(c)) return std::nullopt;
  }
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // "007.10" becomes "7.1", ".50" becomes "0.5" and "0.00" becomes "0".
  std::string canonical = whole.empty() ? std::string("0") : std::string(whole);
  if (!fraction.empty()) {
    canonical += '.';
    canonical += fraction;
  }
  return canonical;
}

struct SizeText {
  std::string_view width;
  std::string_view height;
};

std::optional<SizeText> SplitSize(std::string_view text) {
  // Splits at the first x only; a second one lands in the height, where CanonicalDecimal refuses
  // it.
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  return SizeText{text.substr(0, x), text.substr(x + 1)};
}

}  // namespace

std::optional<int> FindNumberInList(std::span<const std::string_view> list, std::string_view text) {
  const std::optional<std::string> wanted = CanonicalDecimal(text);
  if (!wanted) return std::nullopt;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // An entry that is no decimal gives nullopt, which never equals wanted, since that holds a
    // value here.
    if (CanonicalDecimal(list[i]) == wanted) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::optional<int> FindSizeInList(std::span<const std::string_view> list, std::string_view text) {
  const std::optional<SizeText> wanted = SplitSize(text);
  if (!wanted) return std::nullopt;
  const std::optional<std::string> width = CanonicalDecimal(wanted->width);
  const std::optional<std::string> height = CanonicalDecimal(wanted->height);
  if (!width || !height) return std::nullopt;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::optional<SizeText> entry = SplitSize(list[i]);
    if (entry && CanonicalDecimal(entry->width) == width &&
        CanonicalDecimal(entry->height) == height) {
      return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

std::string JoinList(std::span<const std::string_view> list) {
  std::string joined;
  for (const std::string_view entry : list) {
    if (!joined.empty()) joined += ", ";
    joined += entry;
  }
  return joined;
}

}  // namespace kob
