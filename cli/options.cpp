// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "cli/options.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "batch/buffer_sets.h"
#include "cli/list_values.h"
#include "picture/kernel_sets.h"
#include "settings/profile_store.h"
#include "settings/settings_store.h"

namespace kob {

namespace {

// Turns the command line of kob-batch into a BatchOptions and lays it over settings that came from
// the profile. Parser registers the options with CLI11, whose checks refuse a value outside the
// fixed lists while parsing; Collect then looks the accepted texts up again and stores their list
// indices. An option that was not given stays empty, which is how ApplyOptions knows to leave the
// profile's value alone. ParseBatchOptions comes first, and ApplyOptions needs settings that are
// already loaded, since a later load would undo the overrides.
constexpr int kMaxJobs = 1024;

// Empty parts are kept, so "1.20,,0.95" gives three parts with an empty middle one, and an empty
// text gives one empty part. The parts are views into text and must not outlive it.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // At the last part comma is npos, and substr cuts the huge count down to what is left. After a
    // trailing comma start equals the length, which substr still accepts and answers with an empty
    // part.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// The one wording for a value that no list entry matches: 'abc' with the list name saturation
// gives "'abc' is not a saturation list value; valid values: " and then the joined list.
std::string NotInList(std::string_view value, std::string_view listName,
                      std::span<const std::string_view> list) {
  return "'" + std::string(value) + "' is not a " + std::string(listName) +
         " list value; valid values: " + JoinList(list);
}

// Returns indices into kGammaList in the order red, green, blue, not the gamma values themselves.
// error is written only on failure and left untouched on success, so a caller may judge by either
// one.
std::optional<std::array<int, 3>> FindGammaTriple(std::string_view text, std::string& error) {
  const std::vector<std::string_view> parts = SplitAtCommas(text);
  // The count is tested before any lookup, so "1.20,1.00" is reported as a whole, while
  // "1.20,x,0.95" is reported for its part 'x' alone.
  if (parts.size() != 3) {
    error = "'" + std::string(text) + "' is not three gamma values R,G,B; valid values: " +
            JoinList(kGammaList);
    return std::nullopt;
  }
  std::array<int, 3> indices{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<int> index = FindNumberInList(kGammaList, parts[i]);
    if (!index) {
      error = NotInList(parts[i], "gamma", kGammaList);
      return std::nullopt;
    }
    indices[i] = *index;
  }
  return indices;
}

// A CLI11 check, so that a wrong value is reported in the parser's usual form.
template <typename Find>
CLI::Validator ListCheck(std::string typeName, Find find) {
  // CLI11 takes an empty string from a check as success and anything else as the error text. So
  // find has to leave error empty for a good value; what it returns is ignored.
  return CLI::Validator(
      [find](std::string& value) -> std::string {
        std::string error;
        find(value, error);
        return error;
      },
      "", std::move(typeName));
}

// The caller does the lookup and passes only its outcome, because sizes are matched by
// FindSizeInList and the other lists by FindNumberInList. The list is joined only when the value
// was not found.
std::string SingleValueError(std::string_view value, std::string_view listName,
                             std::span<const std::string_view> list, bool found) {
  return found ? std::string() : NotInList(value, listName, list);
}

// Each option with its value's name only: the exclusions and checks are said in the texts.
class BatchFormatter final : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override {
    const std::string type = option->get_type_name();
    // An option with an empty type name shows nothing here, as the plain DIR argument does, whose
    // own name already says it.
    if (type.empty() || option->get_type_size() == 0) return {};
    // CLI11 appends the description of a check to the type name after a ':', such as the bounds of
    // a Range. Cutting at the first ':' leaves the bare "N"; without a ':' the whole name stays.
    return " " + type.substr(0, type.find(':'));
  }
};

// AddOptions binds the options to the members of this object by reference, so it must stay in
// place until the parse is over. Texts land in the plain strings first, and Collect moves the
// meaning of those that were given into options.
struct Parser {
  CLI::App app{"Converts every JPEG and HEIC picture of the input folder (a card's root, its DCIM\n"
               "folder or a folder of pictures) into JPEG files in the output folder with the\n"
               "settings, names, comments and time stamps of the KOB window. The settings come\n"
               "from the profile, which is read and never written; options override them for\n"
               "this run.",
               "kob-batch"};
  std::string input, output, pattern, profile, gamma, saturation, size, quality, date;
  std::string inputArgument;
  // Set by AddOptions and read by Collect, which asks through it whether the folder came as the
  // plain argument.
  CLI::Option* inputArgumentOption = nullptr;
  std::int32_t maxPixels = 0;
  BatchOptions options;

  Parser() {
    // Must come before AddOptions, which prints this number in the help of --jobs as the default.
    // It is also the value that remains when -j is not given.
    options.jobs = ProcessorCount();
    // The formatter is set before its column width, as the width belongs to the formatter object
    // and would be lost with a replaced one.
    app.formatter(std::make_shared<BatchFormatter>());
    app.get_formatter()->column_width(26);
    app.set_version_flag("--version", std::string("kob-batch ") + KOB_VERSION + "\nkernels: " +
                                          DescribeKernelSets());
    app.footer(
        "Exit status: 0 when every picture was written from sound data; 1 when any picture was\n"
        "not written (an input folder gone during the run ends it), was written from damaged\n"
        "data (named in 'written from damaged data: FILE'), a link named *.jpg leads to no\n"
        "file, or more than 999 pictures were found (the rest are named); 2 for a usage error\n"
        "(a '/' in --pattern or in the profile's Prefix), an input folder that is missing or\n"
        "cannot be read or whose pictures are all in subfolders other than a card's camera\n"
        "folders (DCIM/100CANON, ...), an output folder that cannot be made, or a profile that\n"
        "cannot be read; a dry run tries the output folder and ends as the run would.\n"
        "A card's root or its DCIM folder converts the pictures of every camera folder.\n"
        "Control characters in names are shown as C escapes (\\n, \\t, \\r, \\xHH, and \\\\ for a\n"
        "backslash), as ls -b shows them, so that every picture stays on one line.\n"
        "The profile is " +
        DefaultProfilePath() + " unless --profile is given.");
    AddOptions();
  }

  void AddOptions() {
    CLI::Option* inputOption =
        app.add_option("-i,--input", input, "the folder of the pictures")->type_name("DIR");
    CLI::Option* outputOption =
        app.add_option("-o,--output", output, "the folder the new files go to")->type_name("DIR");
    inputOption->check(NonEmpty());
    // The folder of the pictures also as a plain argument, as the tools beside kob-batch take it.
    inputArgumentOption =
        app.add_option("DIR", inputArgument, "the folder of the pictures, as -i gives it")
            ->check(NonEmpty())
            ->type_name("")  // the name says it
            ->excludes(inputOption);
    outputOption->check(NonEmpty());
    app.add_option("-p,--pattern", pattern,
                   "a naming pattern (###, YYMMDD##, YYMMDD-###, YYMMDD-HHMM,\n"
                   "YYMMDD-HHMMSS, YY-MM-DD-###) or a typed prefix")
        ->type_name("TEXT")
        ->check(PrefixCheck());
    CLI::Option* gammaOption =
        app.add_option("-g,--gamma", gamma,
                       "three gamma list values, e.g. 1.20,1.00,0.95 (turns gamma on)")
            ->type_name("R,G,B")
            ->check(ListCheck("R,G,B", [](const std::string& v, std::string& e) {
              // Only the error text counts here; the indices are dropped and found again in
              // Collect once the whole line has been accepted.
              FindGammaTriple(v, e);
            }));
    CLI::Option* saturationOption =
        app.add_option("-s,--saturation", saturation,
                       "a saturation list value, e.g. 1.50 (turns it on)")
            ->type_name("S")
            ->check(ListCheck("S", [](const std::string& v, std::string& e) {
              e = SingleValueError(v, "saturation", kSaturationList,
                                   FindNumberInList(kSaturationList, v).has_value());
            }));
    CLI::Option* sizeOption =
        app.add_option("-r,--size", size,
                       "a size list value, e.g. 320x240 (turns the reduction on): 2560x1920,\n"
                       "1920x1440, 1600x1200, 1280x960, 1024x768, 800x600, 640x480, 480x360,\n"
                       "400x300, 320x240, 240x180 or 160x120, a 4:3 frame that a portrait\n"
                       "picture's height fits")
            ->type_name("WxH")
            ->check(ListCheck("WxH", [](const std::string& v, std::string& e) {
              e = SingleValueError(v, "size", kSizeList, FindSizeInList(kSizeList, v).has_value());
            }));
    CLI::Option* qualityOption =
        app.add_option("-q,--quality", quality, "a quality list value, e.g. 75 (turns it on)")
            ->type_name("Q")
            ->check(ListCheck("Q", [](const std::string& v, std::string& e) {
              e = SingleValueError(v, "quality", kQualityList,
                                   FindNumberInList(kQualityList, v).has_value());
            }));
    // Each excludes makes the pair a usage error, so "--no-gamma -g 1.20,1.00,0.95" ends the parse
    // and ApplyOptions need not weigh one against the other.
    app.add_flag("--no-gamma", options.noGamma, "no gamma correction")->excludes(gammaOption);
    app.add_flag("--no-saturation", options.noSaturation, "no saturation change")
        ->excludes(saturationOption);
    app.add_flag("--no-size", options.noSize, "no reduction")->excludes(sizeOption);
    app.add_flag("--no-quality", options.noQuality,
                 "no quality of its own (75 where a picture is re-encoded)")
        ->excludes(qualityOption);
    app.add_flag("--no-rotate", options.noRotate,
                 "keep pictures as stored (default: turned upright as their EXIF\n"
                 "Orientation says; profile key AutoRotate)");
    CLI::Option* keepExifOption =
        app.add_flag("--keep-exif", options.keepExif,
                     "carry the EXIF, XMP and ICC data into re-encoded files\n"
                     "(profile key KeepExif; the default)");
    app.add_flag("--no-exif", options.noExif,
                 "re-encoded files carry no EXIF, XMP or ICC data (KeepExif=0)")
        ->excludes(keepExifOption);
    // Not exclusive with --no-exif: both may be given, and then keepLocation is set while keepExif
    // is cleared.
    app.add_flag("--keep-location", options.keepLocation,
                 "with the EXIF, also the GPS data and the XMP's place names\n"
                 "(profile key KeepLocation; default: left out)");
    // IsMember is used without a transform, so only these two spellings pass. Collect relies on
    // that when it takes anything but "exif" as "file".
    app.add_option("--date", date,
                   "where a picture's date comes from: exif (the date taken, else the\n"
                   "file's creation time; the default) or file (the file's creation\n"
                   "time; profile key DateSource)")
        ->type_name("SOURCE")
        ->check(CLI::IsMember({"file", "exif"}));
    // Parsed into a plain member, not into options, so that Collect can keep "not given" apart
    // from a number.
    app.add_option("--max-pixels", maxPixels,
                   "the largest picture decoded, in pixels (profile key MaxPixel;\n"
                   "default 100000000; a full decode of 100 megapixels touches about\n"
                   "600 MB)")
        ->type_name("N")
        ->check(CLI::Range(1, kMaxPixelCap));
    app.add_option("--profile", profile,
                   "read the settings from FILE instead of the user's profile")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("-j,--jobs", options.jobs,
                   "pictures converted at once (default: the number of processors, " +
                       std::to_string(options.jobs) + ")")
        ->type_name("N")
        ->check(CLI::Range(1, kMaxJobs));
    app.add_flag("-n,--dry-run", options.dryRun, "read every picture, print what would be written, write nothing");
    app.add_flag("--quiet", options.quiet, "no progress bar");
  }

  static CLI::Validator NonEmpty() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
          return value.empty() ? std::string("the folder must not be empty") : std::string();
        },
        "", "DIR");
  }

  // A prefix is the start of a file name: a "/" would put the files outside the output folder.
  static CLI::Validator PrefixCheck() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
          return value.find('/') == std::string::npos
                     ? std::string()
                     : std::string("a pattern or prefix is part of a file name and cannot "
                                   "contain '/'");
        },
        "", "TEXT");
  }

  // Call it only after a successful parse: the checks have then accepted each text, so the lookups
  // below find their entries. The names passed to given must be registered in AddOptions, because
  // CLI11 throws for an unknown name and no handler surrounds this call.
  void Collect() {
    auto given = [this](const char* name) { return app.count(name) > 0; };
    if (given("--input")) options.inputFolder = input;
    // Cannot overwrite a folder from --input, as the two options exclude each other.
    if (inputArgumentOption->count() > 0) options.inputFolder = inputArgument;
    if (given("--output")) options.outputFolder = output;
    if (given("--pattern")) options.prefix = pattern;
    if (given("--profile")) options.profilePath = profile;
    // FindGammaTriple wants a place for its error text, but the check has already passed this
    // value.
    std::string unused;
    if (given("--gamma")) options.gamma = FindGammaTriple(gamma, unused);
    if (given("--saturation")) options.saturation = FindNumberInList(kSaturationList, saturation);
    if (given("--size")) options.size = FindSizeInList(kSizeList, size);
    if (given("--quality")) options.quality = FindNumberInList(kQualityList, quality);
    if (given("--date")) options.dateSource = date == "exif" ? 1 : 0;
    if (given("--max-pixels")) options.maxPixels = maxPixels;
  }
};

}  // namespace

ParseResult ParseBatchOptions(int argc, const char* const* argv, std::ostream& out,
                              std::ostream& err) {
  Parser parser;
  // CLI11 reports through exceptions; they end here and leave as a status.
  try {
    parser.app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version requests arrive here as exceptions too, with status 0. exit prints the text
    // to the fitting stream, and the parser's various nonzero codes all become 2, the usage error
    // status of kob-batch.
    const int status = parser.app.exit(e, out, err);
    return ParseResult{std::nullopt, status == 0 ? 0 : 2};
  }
  parser.Collect();
  // A copy is returned because parser ends with this function; BatchOptions owns its strings, so
  // nothing in it points back.
  return ParseResult{parser.options, 0};
}

// Handles only what belongs to the settings; profilePath, jobs, dryRun and quiet are left to the
// caller.
void ApplyOptions(const BatchOptions& options, ConversionSettings& settings,
                  WindowSystem& window) {
  if (options.inputFolder) settings.inputFolder = *options.inputFolder;
  if (options.outputFolder) settings.outputFolder = *options.outputFolder;
  if (options.prefix) settings.prefix = *options.prefix;
  // A given value also turns its correction on, even where the profile has it off. The three
  // numbers are positions in kGammaList.
  if (options.gamma) {
    settings.doGamma = true;
    settings.gammaR = (*options.gamma)[0];
    settings.gammaG = (*options.gamma)[1];
    settings.gammaB = (*options.gamma)[2];
  }
  if (options.saturation) {
    settings.doSaido = true;
    settings.saido = *options.saturation;
  }
  if (options.size) {
    settings.doResize = true;
    // The settings hold the size in another form than the list line, so it is converted here and
    // turned back by SizeLineOfResize for the list below.
    settings.resize = ResizeOfSizeLine(*options.size);
  }
  if (options.quality) {
    settings.doQuality = true;
    settings.quality = *options.quality;
  }
  // The --no options clear only the switch. The index from the profile stays in its field and is
  // still selected in its list below.
  if (options.noGamma) settings.doGamma = false;
  if (options.noSaturation) settings.doSaido = false;
  if (options.noSize) settings.doResize = false;
  if (options.noQuality) settings.doQuality = false;
  if (options.noRotate) settings.autoRotate = false;
  if (options.keepExif) settings.keepExif = true;
  if (options.noExif) settings.keepExif = false;
  // This option can only turn the setting on; without it the profile's value stands, just as
  // --no-rotate can only turn autoRotate off.
  if (options.keepLocation) settings.keepLocation = true;
  if (options.dateSource) settings.dateSource = *options.dateSource;
  if (options.maxPixels) settings.maxPixel = *options.maxPixels;
  // Must follow all the overrides, since the lists take their entries from the final fields. All
  // six are selected even when no option was given, so that the lists also agree with values that
  // came from the profile.
  window.SelectListEntry(ControlId::GammaRedList, settings.gammaR);
  window.SelectListEntry(ControlId::GammaGreenList, settings.gammaG);
  window.SelectListEntry(ControlId::GammaBlueList, settings.gammaB);
  window.SelectListEntry(ControlId::SaturationList, settings.saido);
  window.SelectListEntry(ControlId::SizeList, SizeLineOfResize(settings.resize));
  window.SelectListEntry(ControlId::QualityList, settings.quality);
}

}  // namespace kob
