// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/xmp_metadata.h"

#include <cstddef>
#include <exception>
#include <mutex>
#include <string_view>

#include <exiv2/properties.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include "picture/metadata_log.h"

namespace kob {

namespace {

constexpr std::string_view kXmpId{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::size_t kMaxPayloadBytes = 65533;

constexpr std::string_view kExifNs = "http://ns.adobe.com/exif/1.0/";
constexpr std::string_view kTiffNs = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kPhotoshopNs = "http://ns.adobe.com/photoshop/1.0/";
constexpr std::string_view kIptcCoreNs = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
constexpr std::string_view kIptcExtNs = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";
constexpr std::string_view kXmpNoteNs = "http://ns.adobe.com/xmp/note/";

// The XMP toolkit keeps process-wide state (its namespace registry) that its own lock guards
// only when handed one; the small packets of a picture are edited one at a time.
std::mutex gXmpMutex;

void LockXmp(void* mutex, bool lock) {
  auto* m = static_cast<std::recursive_mutex*>(mutex);
  lock ? m->lock() : m->unlock();
}

void InitializeXmpOnce() {
  static std::recursive_mutex registryMutex;
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpParser::initialize(LockXmp, &registryMutex); });
}

// A property of a namespace: the top-level name of a datum ("LocationShown" for
// "LocationShown[1]/Iptc4xmpExt:City") and its namespace's URI.
struct Property {
  std::string ns;
  std::string name;
};

Property PropertyOf(const Exiv2::Xmpdatum& datum) {
  const std::string tag = datum.tagName();
  Property property{{}, tag.substr(0, tag.find_first_of("[/"))};
  try {
    property.ns = Exiv2::XmpProperties::ns(datum.groupName());
  } catch (const std::exception&) {
    // A prefix the library does not know belongs to no namespace edited here.
  }
  return property;
}

bool IsLocation(const Property& p) {
  return (p.ns == kExifNs && p.name.starts_with("GPS")) ||
         (p.ns == kPhotoshopNs && (p.name == "City" || p.name == "State" || p.name == "Country")) ||
         (p.ns == kIptcCoreNs && p.name == "Location") ||
         (p.ns == kIptcExtNs && (p.name == "LocationShown" || p.name == "LocationCreated"));
}

// Applies the changes; true when anything changed.
bool Edit(Exiv2::XmpData& data, int width, int height, bool uprighted, bool keepLocation) {
  bool changed = false;
  for (auto datum = data.begin(); datum != data.end();) {
    const Property p = PropertyOf(*datum);
    const bool drop = (!keepLocation && IsLocation(p)) ||
                      (p.ns == kXmpNoteNs && p.name == "HasExtendedXMP");
    const auto set = [&](int value) {
      if (datum->toString() != std::to_string(value)) {
        datum->setValue(std::to_string(value));
        changed = true;
      }
    };
    if (drop) {
      datum = data.erase(datum);
      changed = true;
      continue;
    }
    if (p.ns == kTiffNs && p.name == "Orientation" && uprighted) set(1);
    if (p.ns == kExifNs && p.name == "PixelXDimension" && width > 0) set(width);
    if (p.ns == kExifNs && p.name == "PixelYDimension" && height > 0) set(height);
    ++datum;
  }
  return changed;
}

KeptXmp Kept(std::span<const std::uint8_t> payload, int width, int height, bool uprighted,
             bool keepLocation) {
  KeptXmp kept;
  const std::string packet(payload.begin() + static_cast<std::ptrdiff_t>(kXmpId.size()),
                           payload.end());
  InitializeXmpOnce();
  const std::lock_guard lock(gXmpMutex);
  const MetadataLibraryLog log;
  Exiv2::XmpData data;
  if (Exiv2::XmpParser::decode(data, packet) != 0 || !log.first().empty()) {
    kept.problem = log.first().empty() ? std::string("not readable") : std::string(log.first());
    return kept;
  }
  if (!Edit(data, width, height, uprighted, keepLocation)) {
    kept.payload.assign(payload.begin(), payload.end());
    return kept;
  }
  if (data.empty()) return kept;  // nothing left worth a segment
  std::string written;
  if (Exiv2::XmpParser::encode(written, data) != 0 || !log.first().empty()) {
    kept.problem = log.first().empty() ? std::string("not writable") : std::string(log.first());
    return kept;
  }
  if (kXmpId.size() + written.size() > kMaxPayloadBytes) {
    kept.problem = "larger than one JPEG segment once written";
    return kept;
  }
  kept.payload.assign(kXmpId.begin(), kXmpId.end());
  kept.payload.insert(kept.payload.end(), written.begin(), written.end());
  return kept;
}

}  // namespace

// The library throws its own errors, standard ones and bad_alloc; none may leave this unit.
KeptXmp MakeKeptXmp(std::span<const std::uint8_t> payload, int width, int height, bool uprighted,
                    bool keepLocation) {
  if (payload.size() <= kXmpId.size()) return {};
  try {
    return Kept(payload, width, height, uprighted, keepLocation);
  } catch (const std::exception& error) {
    return {{}, error.what()};
  } catch (...) {
    return {{}, "unknown failure"};
  }
}

}  // namespace kob
