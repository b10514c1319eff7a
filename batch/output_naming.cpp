// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/output_naming.h"

#include "platform/format_text.h"
#include "platform/text_compare.h"

namespace kob {

namespace {

// Builds the path of each output picture. PatternFor turns the prefix and date into fixed text
// plus the kind of number to follow it; MakeOutputName joins the folder to that text and tries
// numbers until taken reports a free one. Counter kinds resume from nameCounter, which belongs to
// lastNameBase, while time kinds start from the picture's own minute or second on each call.
enum class NumberPart { Counter3, Counter2Then3, Minute, Second };

struct NamePattern {
  std::string part;
  NumberPart number;
};

NamePattern PatternFor(const std::string& prefix, const PictureDate& d) {
  // Compared exactly: "yymmdd##" in small letters is a typed text, not a pattern.
  if (prefix == "###") return {"", NumberPart::Counter3};
  if (prefix == "YYMMDD##") {
    return {FormatText("%02d%02d%02d", d.year, d.month, d.day), NumberPart::Counter2Then3};
  }
  if (prefix == "YYMMDD-###") {
    return {FormatText("%02d%02d%02d-", d.year, d.month, d.day), NumberPart::Counter3};
  }
  if (prefix == "YY-MM-DD-###") {
    return {FormatText("%02d-%02d-%02d-", d.year, d.month, d.day), NumberPart::Counter3};
  }
  // The minute stays out of the text because MakeOutputName counts it up: 13:05 on 13 August 1997
  // gives "970813-13", then tries 05, 06 and so on.
  if (prefix == "YYMMDD-HHMM") {
    return {FormatText("%02d%02d%02d-%02d", d.year, d.month, d.day, d.hour), NumberPart::Minute};
  }
  if (prefix == "YYMMDD-HHMMSS") {
    return {FormatText("%02d%02d%02d-%02d%02d", d.year, d.month, d.day, d.hour, d.minute),
            NumberPart::Second};
  }
  return {prefix, NumberPart::Counter3};  // never passed through FormatText: a "%" stays a "%"
}

}  // namespace

std::string OutputNaming::MakeOutputName(const PictureDate& date, const std::string& outputFolder,
                                         const std::string& prefix, const FileSystem& files) {
  return MakeOutputName(date, outputFolder, prefix,
                        [&files](const std::string& path) { return files.Exists(path); });
}

std::string OutputNaming::MakeOutputName(const PictureDate& date, const std::string& outputFolder,
                                         const std::string& prefix,
                                         const std::function<bool(const std::string&)>& taken) {
  namesUsedUp = false;
  const NamePattern pattern = PatternFor(prefix, date);
  const std::string base = FolderWithSeparator(outputFolder) + pattern.part;
  // Going back to an earlier base also restarts at 1, and taken then steps over the names already
  // there.
  if (!EqualIgnoringCase(base, lastNameBase)) {
    nameCounter = 1;
    lastNameBase = base;
  }

  if (pattern.number == NumberPart::Minute || pattern.number == NumberPart::Second) {
    // Counts on past 59 up to 99, so a field above 59 marks a collision.
    for (int t = pattern.number == NumberPart::Minute ? date.minute : date.second; t < 100; ++t) {
      std::string candidate = base + FormatText("%02d.jpg", t);
      if (!taken(candidate)) return candidate;
    }
    namesUsedUp = true;
    return base + "xx.jpg";
  }

  while (nameCounter < 1000) {
    const bool twoDigits = pattern.number == NumberPart::Counter2Then3 && nameCounter < 100;
    std::string candidate = base + FormatText(twoDigits ? "%02d" : "%03d", nameCounter) + ".jpg";
    // Advanced before the test, so a number is spent either way: with 7 taken and 8 free, 8 is
    // returned and the next call starts at 9. Once at 1000, the counter yields only the fallback
    // until the base changes.
    ++nameCounter;
    if (!taken(candidate)) return candidate;
  }
  namesUsedUp = true;
  return base + "xxx.jpg";
}

}  // namespace kob
