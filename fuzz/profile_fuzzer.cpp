// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The profile loader and saver: any file in the profile's place is read, a few keys are written
// and saved, and the file read again. No line that was not a written key's may be lost or moved,
// every value must read back as it was, and a file refused at loading must never be written.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/profile_keys.h"
#include "settings/profile_store.h"

namespace {

struct Key {
  std::string section;
  std::string key;
};

// Every key the window and kob-batch read, from the profile's table, and one of nobody's.
const std::vector<Key>& KnownKeys() {
  static const std::vector<Key> keys = [] {
    std::vector<Key> known;
    for (const kob::ProfileKey& key : kob::kProfileKeys) {
      known.push_back({std::string(key.section), std::string(key.name)});
    }
    known.push_back({"Fuzz Added", "New Key"});
    return known;
  }();
  return keys;
}

struct Write {
  Key key;
  std::string text;
};

std::string profileFolder;

void RemoveProfileFolder() {
  unlink((profileFolder + "/kob.ini").c_str());
  rmdir(profileFolder.c_str());
}

// The profile's folder, made once on a memory file system when there is one (saves sync), and
// removed at the end of the run.
const std::string& ProfilePath() {
  static const std::string path = [] {
    profileFolder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/kob-profile-fuzz-XXXXXX"
                                                  : "/tmp/kob-profile-fuzz-XXXXXX";
    if (mkdtemp(profileFolder.data()) == nullptr) abort();
    std::atexit(RemoveProfileFolder);
    return profileFolder + "/kob.ini";
  }();
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.good()) abort();
}

// The lines without their ends (a line ends at "\n", "\r\n" or a lone "\r").
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = start;
    while (stop < text.size() && text[stop] != '\n' && text[stop] != '\r') ++stop;
    lines.push_back(text.substr(start, stop - start));
    if (stop + 1 < text.size() && text[stop] == '\r' && text[stop + 1] == '\n') ++stop;
    start = stop + 1;
  }
  return lines;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A line read as the profile rules say, on its own: its section's name, or its key's name.
struct LineName {
  bool section = false;
  bool key = false;
  std::string_view name;
};

LineName NameOf(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  line = Trimmed(line);
  LineName result;
  if (line.empty() || line[0] == ';' || line[0] == '#') return result;
  if (line[0] == '[') {
    const std::size_t close = line.find(']');
    if (close != std::string_view::npos) {
      result.section = true;
      result.name = Trimmed(line.substr(1, close - 1));
    }
    return result;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0) return result;
  result.key = true;
  result.name = Trimmed(line.substr(0, equals));
  return result;
}

// The line a write of key changes: the first entry of the key in the first section of its name.
std::optional<std::size_t> EntryLine(const std::vector<std::string_view>& lines, const Key& key) {
  bool inFirst = false;
  bool seen = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LineName line = NameOf(lines[i]);
    if (line.section) {
      if (inFirst) return std::nullopt;
      inFirst = !seen && SameName(line.name, key.section);
      seen = seen || inFirst;
    } else if (line.key && inFirst && SameName(line.name, key.key)) {
      return i;
    }
  }
  return std::nullopt;
}

// Every line of before that no write touched is found in after, in the same order.
void CheckLinesKept(std::string_view before, std::string_view after,
                    const std::vector<Write>& writes) {
  const std::vector<std::string_view> old = Lines(before);
  std::vector<bool> changed(old.size(), false);
  for (const Write& write : writes) {
    if (const std::optional<std::size_t> line = EntryLine(old, write.key)) changed[*line] = true;
  }
  const std::vector<std::string_view> saved = Lines(after);
  std::size_t next = 0;
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (changed[i]) continue;
    while (next < saved.size() && saved[next] != old[i]) ++next;
    if (next == saved.size()) {
      std::fprintf(stderr, "line %zu lost: \"%.*s\"\nsaved:\n%.*s\n", i,
                   static_cast<int>(old[i].size()), old[i].data(),
                   static_cast<int>(after.size()), after.data());
      abort();
    }
    ++next;
  }
}

std::vector<std::optional<std::string>> ReadEveryKey(const kob::ProfileStore& profile) {
  std::vector<std::optional<std::string>> values;
  for (const Key& key : KnownKeys()) {
    // Two defaults tell a missing key from any stored text.
    const std::string a = profile.GetProfileString(key.section, key.key, "\x01");
    const std::string b = profile.GetProfileString(key.section, key.key, "\x02");
    values.push_back(a == b ? std::optional<std::string>(a) : std::nullopt);
    profile.GetProfileInt(key.section, key.key, 0);
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ProfilePath();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  WriteFile(path, input);

  kob::ProfileStore profile(path);
  const kob::ProfileLoadResult loaded = profile.Load();
  ReadEveryKey(profile);
  // One written text comes from the file itself: its first line, which may be anything.
  const std::string_view firstLine = Lines(input).empty() ? "" : Lines(input).front();
  const std::vector<Write> writes = {
      {{"Folder", "Input"}, " /media/me/card "},
      {{"Folder", "Prefix"}, std::string(firstLine.substr(0, 40))},
      {{"Options", "MaxPixel"}, "24000000"},
      {{"Position", "MainFrame"}, "10 20 300 400"},
      {{"Fuzz Added", "New Key"}, "'quoted'"},
  };
  for (const Write& write : writes) {
    profile.WriteProfileString(write.key.section, write.key.key, write.text);
  }
  const std::vector<std::optional<std::string>> written = ReadEveryKey(profile);
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (i != 1 && profile.GetProfileString(writes[i].key.section, writes[i].key.key, "") !=
                      writes[i].text) {
      abort();  // a plain text must take
    }
  }

  const bool saved = profile.Save();
  if (loaded == kob::ProfileLoadResult::Unreadable) {
    if (saved || ReadFile(path) != input) abort();  // a refused file is never written
    return 0;
  }
  if (!saved) abort();
  const std::string after = ReadFile(path);
  CheckLinesKept(input, after, writes);

  kob::ProfileStore again(path);
  if (again.Load() != kob::ProfileLoadResult::Loaded) abort();
  if (ReadEveryKey(again) != written) abort();  // every value reads back as it was
  // Saving again without a change changes no byte.
  if (!again.Save() || ReadFile(path) != after) abort();
  return 0;
}
