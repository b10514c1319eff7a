// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kob {

// A JPEG stream stored inside another file, by its place: offset bytes from where its owner
// counts, length bytes long.
struct EmbeddedJpeg {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool operator==(const EmbeddedJpeg&) const = default;
};

// The large thumbnail (a preview of the same shot at a smaller size, as cameras store one) that
// the MP index of an APP2 "MPF\0" segment lists, from that index: header is the payload after the
// four identifying bytes, and the offset found counts from its first byte, as the index's own
// offsets do. The first entry that is a JPEG large thumbnail of either kind (VGA or full-HD
// class) other than the first image; nullopt when there is none or the index is damaged.
std::optional<EmbeddedJpeg> FindMpfLargeThumbnail(std::span<const std::uint8_t> header);

}  // namespace kob
