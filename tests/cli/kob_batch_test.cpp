// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// kob-batch run as a process over real folders of real pictures.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "batch/conversion_run.h"
#include "cli/list_values.h"
#include "platform/new_file.h"
#include "tests/cli/process.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/file_checks.h"
#include "tests/support/exiftool.h"
#include "tests/support/heif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/read_only_mount.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_files.h"
#include "tests/support/todays_pictures.h"
#include "tests/support/unwritable_path.h"
#include "settings/conversion_settings.h"

namespace kob::test {
namespace {

namespace fs = std::filesystem;

std::string CorpusFile(const std::string& name) {
  return std::string(KOB_TEST_DATA) + "/corpus/" + name;
}

// Splits at each newline; the newline that ends the last line adds no empty entry. Tests that
// compare the result with a full list thereby also check that nothing else was printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns the part of the JPEG comment from "R=" on, which records the settings used, and drops
// what stands before it. A missing comment, or one without "R=", comes back as a text that differs
// from the expected settings, so a failing check shows what was there.
std::string CommentSettings(const std::string& file) {
  const std::optional<std::string> comment = JpegComment(ReadBytes(file));
  if (!comment) return "(no comment)";
  const std::size_t settings = comment->find("R=");
  return settings == std::string::npos ? *comment : comment->substr(settings);
}

// The name of a table's case, for the names of parameterised tests.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// Counts the places where part begins. The search goes on one byte after each find, so overlapping
// finds count too: "aa" is found twice in "aaa". Used to show that a message came once and was not
// repeated for later pictures.
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// What the system says when a file cannot be made in a folder made unwritable by UnwritablePath:
// root meets the immutable attribute, any other user the missing write permission.
std::string UnwritableReason() { return std::strerror(geteuid() == 0 ? EPERM : EACCES); }

// A card folder, output folders and a home of its own, so that no test meets the user's profile.
class KobBatchTest : public ::testing::Test {
 protected:
  // The output folder is deliberately not made here: many tests check that a run makes it, or that
  // a refused run leaves it missing.
  void SetUp() override {
    fs::create_directories(card);
    fs::create_directories(home + "/.config");
  }

  // Runs the program with this fixture's home, so the profile it finds by default is the one a
  // test wrote to .config/kob.ini there.
  ProcessResult Run(const std::vector<std::string>& args) const {
    return RunProcess(KOB_BATCH_EXE, args, home);
  }
  std::vector<std::string> Folders(const std::string& output) const {
    return {"-i", card, "-o", output};
  }
  // Joins two argument lists, with more placed last. The first list is taken by value, so the
  // caller's list stays as it was and can be used for a second run, for instance with and without
  // --dry-run.
  std::vector<std::string> With(std::vector<std::string> args,
                                const std::vector<std::string>& more) const {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // A corpus picture on the card under name, last written at seconds.
  std::string PlaceCorpus(const std::string& corpusName, const std::string& name,
                          std::int64_t seconds = 870'000'000) const {
    const std::string path = card + "/" + name;
    EXPECT_TRUE(WriteBytes(path, ReadBytes(CorpusFile(corpusName))));
    // Has to come after the writing, which would set the time to now. The fixed time matters
    // wherever a name is made from the file's date or the output's time is compared.
    SetLastWrite(path, seconds);
    return path;
  }
  // A picture of its own: a gradient shifted by seed, so that no two are alike.
  std::string PlaceMade(const std::string& name, int width, int height, int seed) const {
    const std::string path = card + "/" + name;
    // The seed moves the gradient and changes its green channel, and it also sets the file's time
    // a few lines below, so pictures made with different seeds differ in content and in time.
    EXPECT_TRUE(WriteTestJpeg(path, width, height, [seed](int x, int y) {
      const Rgb base = GradientPixel(x + seed * 7, y + seed * 3);
      return Rgb{base.red, static_cast<std::uint8_t>(base.green ^ seed), base.blue};
    }));
    SetLastWrite(path, 900'000'000 + seed);
    return path;
  }
  // Writes the text's bytes exactly as given, so that tests can later compare the profile byte for
  // byte.
  void WriteProfile(const std::string& path, const std::string& text) const {
    EXPECT_TRUE(WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end())));
  }

  // Must stay the first member: card, out and home are initialised from it, in the order of
  // declaration.
  TempFolder root;
  const std::string card = root / "card";
  const std::string out = root / "out";
  const std::string home = root / "home";
};

// --- the values of the lists -------------------------------------------------------------------

TEST(ListValues, AValueNamesTheEntryItEqualsAsANumber) {
  // Each text is looked up in both lists. The numbers are positions in the list, counted from 0,
  // and nullopt means that the list has no such entry.
  struct Case {
    std::string_view text;
    std::optional<int> gamma;
    std::optional<int> quality;
  };
  // Equal numbers count as equal whatever their spelling: "1.20", "01.200" and "+1.2" all give
  // gamma entry 12, and "75.0" gives quality entry 4. A near miss such as "1.21" or "0.951" is not
  // rounded to an entry, and an exponent, a comma or a leading space is refused.
  const Case cases[] = {
      {"1.20", 12, std::nullopt}, {"1.2", 12, std::nullopt}, {"01.200", 12, std::nullopt},
      {"+1.2", 12, std::nullopt}, {"1", 16, std::nullopt},   {".95", 17, std::nullopt},
      {"0.70", 22, std::nullopt}, {"75", std::nullopt, 4},   {"075", std::nullopt, 4},
      {"75.0", std::nullopt, 4},  {"10", std::nullopt, 9},   {"1.21", std::nullopt, std::nullopt},
      {"0.951", std::nullopt, std::nullopt}, {"76", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},      {".", std::nullopt, std::nullopt},
      {"1,2", std::nullopt, std::nullopt},   {"1e0", std::nullopt, std::nullopt},
      {"-1.00", std::nullopt, std::nullopt}, {" 1.00", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindNumberInList(kGammaList, c.text), c.gamma) << "'" << c.text << "'";
    EXPECT_EQ(FindNumberInList(kQualityList, c.text), c.quality) << "'" << c.text << "'";
  }
}

// Width and height are each compared as numbers, so "0800x600.0" is the entry 800x600 at position
// 5, and the x may be a capital. One number alone, a missing width or a third number gives no
// entry.
TEST(ListValues, ASizeNamesTheEntryOfItsWidthAndHeight) {
  EXPECT_EQ(FindSizeInList(kSizeList, "320x240"), 9);
  EXPECT_EQ(FindSizeInList(kSizeList, "320X240"), 9);
  EXPECT_EQ(FindSizeInList(kSizeList, "0800x600.0"), 5);
  EXPECT_EQ(FindSizeInList(kSizeList, "2560x1920"), 0);
  EXPECT_EQ(FindSizeInList(kSizeList, "1024x768"), 4);
  EXPECT_EQ(FindSizeInList(kSizeList, "320x200"), std::nullopt);
  EXPECT_EQ(FindSizeInList(kSizeList, "320"), std::nullopt);
  EXPECT_EQ(FindSizeInList(kSizeList, "x240"), std::nullopt);
  EXPECT_EQ(FindSizeInList(kSizeList, "320x240x1"), std::nullopt);
}

// --- the command line --------------------------------------------------------------------------

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // a part of what standard error says
};

// gtest calls this to show a parameter in its messages; without it a struct is printed as raw
// bytes.
void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class UsageErrorTest : public KobBatchTest, public ::testing::WithParamInterface<UsageCase> {};

// A good picture is on the card, so a wrong option is the one thing that can stop the run. The
// missing output folder shows that the arguments are refused before anything is made.
TEST_P(UsageErrorTest, EndsWithStatus2AndAMessageAndWritesNothing) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  const ProcessResult result = Run(With(Folders(out), GetParam().args));
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(Contains(result.err, GetParam().message)) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(fs::exists(out));
}

// Messages about a list value are checked together with the start of the list of valid values, so
// a change at the head of a list shows here. The case's arguments follow the usual folders, which
// is how EmptyOutput gives -o a second time.
const UsageCase kUsageCases[] = {
    {"GammaNotInList", {"-g", "1.23,1.00,1.00"},
     "'1.23' is not a gamma list value; valid values: 1.80, 1.75, 1.70"},
    {"GammaTwoValues", {"-g", "1.2,1.0"}, "is not three gamma values R,G,B"},
    {"GammaFourValues", {"--gamma", "1,1,1,1"}, "is not three gamma values R,G,B"},
    {"SaturationNotInList", {"-s", "1.55"}, "valid values: 5.00, 4.00, 3.00, 2.50, 2.00"},
    {"SizeNotInList", {"-r", "320x200"}, "'320x200' is not a size list value"},
    {"SizeWithoutHeight", {"--size", "320"}, "valid values: 2560x1920, 1920x1440, 1600x1200"},
    {"QualityNotInList", {"-q", "76"}, "valid values: 95, 90, 85, 80, 75, 70, 60, 50, 30, 10"},
    {"GammaAndNoGamma", {"-g", "1.2,1,1", "--no-gamma"}, "excludes"},
    {"QualityAndNoQuality", {"--no-quality", "-q", "75"}, "excludes"},
    {"NoJobs", {"-j", "0"}, "--jobs"},
    {"JobsNotANumber", {"--jobs", "many"}, "--jobs"},
    {"UnknownOption", {"--fast"}, "--fast"},
    {"MissingValue", {"-q"}, "-q"},
    {"PrefixWithSlash", {"-p", "../trip"}, "cannot contain '/'"},
    {"MissingProfile", {"--profile", "/nonexistent/kob.ini"}, "/nonexistent/kob.ini"},
    {"EmptyOutput", {"-o", ""}, "must not be empty"},
};

INSTANTIATE_TEST_SUITE_P(Options, UsageErrorTest, ::testing::ValuesIn(kUsageCases),
                         CaseName<UsageCase>);

// Both options must work without an input or output folder. The loop checks that the help text
// names each long option listed here; an option added to the program has to be added to this list
// to be covered.
TEST_F(KobBatchTest, HelpAndVersionEndWithStatus0) {
  const ProcessResult help = Run({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  for (const char* option : {"--input", "--output", "--pattern", "--gamma", "--saturation",
                             "--size", "--quality", "--no-gamma", "--no-saturation", "--no-size",
                             "--no-quality", "--profile", "--jobs", "--dry-run", "--quiet"}) {
    EXPECT_TRUE(Contains(help.out, option)) << option;
  }
  // The exit status of a picture from damaged data, and the escapes of the names.
  EXPECT_TRUE(Contains(help.out, "written from damaged data")) << help.out;
  // The help must show the escapes as text, with a backslash and a letter, hence the doubled
  // backslashes.
  EXPECT_TRUE(Contains(help.out, "C escapes (\\n, \\t, \\r, \\xHH")) << help.out;
  const ProcessResult version = Run({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_TRUE(Contains(version.out, "kob-batch " KOB_VERSION)) << version.out;
  EXPECT_TRUE(Contains(version.out, "kernels: ")) << version.out;
}

// A kernel set named by hand runs, and is said; one the processor cannot run (or no set at all)
// ends the run before a folder is made.
TEST_F(KobBatchTest, KobKernelsPicksTheSetOrRefusesOneThatCannotRun) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  // The variable is changed in the test's own environment, which the started process is to
  // inherit, so the old state has to be put back afterwards.
  const char* saved = std::getenv("KOB_KERNELS");
  // Copied at once, because the pointer from getenv may no longer hold after the setenv calls
  // below.
  const std::string before = saved == nullptr ? "" : saved;
  setenv("KOB_KERNELS", "portable", 1);
  const ProcessResult version = Run({"--version"});
  EXPECT_TRUE(Contains(version.out, "kernels: portable (runnable: portable")) << version.out;
  const ProcessResult portable = Run(Folders(out));
  EXPECT_EQ(portable.exitStatus, 0) << portable.err;
  EXPECT_TRUE(fs::exists(out));
  setenv("KOB_KERNELS", "avx3", 1);
  const ProcessResult refused = Run(Folders(root / "refused"));
  // Restored before the remaining checks. A variable that was not set is removed again and not set
  // to an empty text, since a program can tell the two apart.
  if (saved == nullptr) {
    unsetenv("KOB_KERNELS");
  } else {
    setenv("KOB_KERNELS", before.c_str(), 1);
  }
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_TRUE(Contains(refused.err, "kob-batch: KOB_KERNELS=avx3: no such kernel set")) << refused.err;
  EXPECT_FALSE(fs::exists(root / "refused"));
}

// The input folder is checked before the output folder is made: the run ends with status 2 and out
// does not exist.
TEST_F(KobBatchTest, AMissingInputFolderEndsWithStatus2) {
  const ProcessResult result = Run({"-i", root / "no-card", "-o", out});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(Contains(result.err, "no such input folder: " + (root / "no-card"))) << result.err;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(KobBatchTest, AnInputFolderThatCannotBeReadEndsWithStatus2) {
  // Permissions stop everyone but root, and no attribute stops root from reading.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  // Takes away the owner's rights to list and enter the folder; a picture is inside, so the
  // failure is not that of an empty card.
  fs::permissions(card, fs::perms::owner_all, fs::perm_options::remove);
  const ProcessResult result = Run(Folders(out));
  // Given back before the checks, so that the temporary folder can be removed whatever they find.
  fs::permissions(card, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(Contains(result.err, "cannot read the input folder")) << result.err;
}

TEST_F(KobBatchTest, AnOutputFolderThatCannotBeMadeEndsWithStatus2) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  // Only the last folder of the output path is made by a run. With its parent missing too, the run
  // must refuse and not create the parent.
  const ProcessResult result = Run(Folders(root / "missing/out"));
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(Contains(result.err, "親フォルダがないため、このフォルダを作成できません"))
      << result.err;
  EXPECT_TRUE(Contains(result.err, "(No such file or directory)")) << result.err;
  EXPECT_FALSE(fs::exists(root / "missing"));

  // A file where the folder should be: the same message, with the reason that tells them apart.
  ASSERT_TRUE(WriteBytes(root / "file", {'f'}));
  const ProcessResult onFile = Run(Folders(root / "file"));
  EXPECT_EQ(onFile.exitStatus, 2);
  EXPECT_TRUE(Contains(onFile.err, "cannot be created: " + (root / "file") + " (File exists)"))
      << onFile.err;
}

// A card without pictures is no error: the status is 0, the notice goes to standard error, and the
// output folder is made although nothing is written into it.
TEST_F(KobBatchTest, AMissingOutputFolderIsMadeAndAnEmptyCardWritesNothing) {
  const ProcessResult result = Run(Folders(out));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "kob-batch: no pictures (*.jpg, *.heic, *.heif, *.hif) in " + card + "\n");
  EXPECT_TRUE(fs::is_directory(out));
  EXPECT_TRUE(FolderNames(out).empty());
}

// Every number of a name taken, and the fallback name too: the reason is that the names are used
// up, not that a file exists.
TEST_F(KobBatchTest, ADateWhoseNamesAreUsedUpIsToldSo) {
  PlaceMade("IMG_0001.JPG", 64, 48, 1);
  fs::create_directories(out);
  // Fills 001.jpg to 999.jpg, which is each number the pattern ### can give. With xxx.jpg, the
  // fallback name, also taken below, no name is left for the picture.
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%03d.jpg", n);
    ASSERT_TRUE(WriteBytes(out + name, {1}));
  }
  ASSERT_TRUE(WriteBytes(out + "/xxx.jpg", {1}));
  const ProcessResult result = Run(With(Folders(out), {"-p", "###"}));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(Contains(result.err, "kob-batch: cannot write " + out +
                                       "/xxx.jpg: the names of that date are used up\n"))
      << result.err;
  // The system's "File exists" would be true but would not help the user, so its text must not
  // appear at all.
  EXPECT_FALSE(Contains(result.err, std::strerror(EEXIST))) << result.err;
  // The 999 numbered files and xxx.jpg: the failed run has added nothing and left no temporary
  // file.
  EXPECT_EQ(FolderNames(out).size(), 1000u);
}

// The output folder that is the folder of the pictures (itself, through "." or a link, or a DCF
// folder of the card's root given as input) would double the card at every run: refused before
// anything is written, a dry run too.
TEST_F(KobBatchTest, AnOutputFolderThatIsTheInputFolderIsAUsageError) {
  PlaceMade("IMG_0001.JPG", 64, 48, 1);
  fs::create_directory_symlink(card, root / "link");
  // A card of its own with a DCIM tree, for the case in which the output is not the given input
  // folder but one of the folders its pictures are read from.
  const std::string cardRoot = root / "card-root";
  fs::create_directories(cardRoot + "/DCIM/100CANON");
  ASSERT_TRUE(WriteTestJpeg(cardRoot + "/DCIM/100CANON/IMG_0001.JPG", 64, 48, GradientPixel));
  struct Case {
    std::string input;
    std::string output;
    std::vector<std::string> more;
  };
  // The same folder is reached directly, through "/.", through a link as output and through a link
  // as input, so comparing the two paths as texts would not be enough.
  const Case cases[] = {{card, card, {}},
                        {card, card + "/.", {}},
                        {card, root / "link", {}},
                        {root / "link", card, {"--dry-run"}},
                        {cardRoot, cardRoot + "/DCIM/100CANON", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " -> " + c.output);
    const ProcessResult result = Run(With({"-i", c.input, "-o", c.output, "-p", "###"}, c.more));
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(Contains(result.err, "kob-batch: the output folder " + c.output +
                                         " is a folder of the input's pictures"))
        << result.err;
    EXPECT_EQ(result.out, "");
  }
  // Checked after all the cases: neither folder has gained a file from any of them.
  EXPECT_EQ(FolderNames(card), std::vector<std::string>{"IMG_0001.JPG"});
  EXPECT_EQ(FolderNames(cardRoot + "/DCIM/100CANON"), std::vector<std::string>{"IMG_0001.JPG"});
}

// What a run killed on a card without hard links left in the output folder (a hidden temporary
// and its empty placeholder) is removed at the start of the next, which says how many; the
// user's own files, empty ones too, stay. A dry run removes nothing.
TEST_F(KobBatchTest, TheLeftoversOfAKilledRunAreRemovedAtTheStartAndCounted) {
  PlaceMade("IMG_0001.JPG", 64, 48, 1);
  fs::create_directories(out);
  // The temporary's name carries the final name 27-01-02-265.jpg, and the empty file of that name
  // written below is its placeholder. This tie is what sets the pair apart from empty.jpg, which
  // is empty as well but has no temporary.
  const std::string temporary =
      out + "/" + new_file_detail::TemporaryName("AAAAAAAAAA", "27-01-02-265.jpg");
  ASSERT_TRUE(WriteBytes(temporary, std::vector<std::uint8_t>(1000, 7)));
  ASSERT_TRUE(WriteBytes(out + "/27-01-02-265.jpg", {}));
  ASSERT_TRUE(WriteBytes(out + "/empty.jpg", {}));

  // The dry run comes first, while the leftovers are still there to be removed.
  const ProcessResult dry = Run(With(Folders(out), {"--dry-run", "-p", "###"}));
  EXPECT_FALSE(Contains(dry.err, "unfinished")) << dry.err;
  EXPECT_TRUE(fs::exists(temporary));

  const ProcessResult result = Run(With(Folders(out), {"-p", "###"}));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // The temporary and its placeholder count as one unfinished file, not as two.
  EXPECT_TRUE(Contains(result.err, "kob-batch: removed 1 unfinished files that an earlier run "
                                   "left in " + out + "\n"))
      << result.err;
  EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"001.jpg", "empty.jpg"}));
}

// A card's root or its DCIM folder: the pictures of every DCF folder, folder by folder in name
// order, named on as one list; the other folders' pictures are not the camera's and stay.
TEST_F(KobBatchTest, ACardsRootOrDcimFolderIsConvertedWhole) {
  for (const char* folder : {"DCIM/101CANON", "DCIM/100CANON/SUB", "MISC"}) {
    fs::create_directories(card + "/" + folder);
  }
  // The pictures are made out of order, and one name is in lower case. By byte values IMG_0002.JPG
  // would come before img_0001.jpg; the expected order has img_0001.jpg first, so the case of the
  // letters must not count.
  const std::string first = PlaceMade("DCIM/100CANON/IMG_0002.JPG", 64, 48, 1);
  const std::string second = PlaceMade("DCIM/101CANON/IMG_0101.JPG", 64, 48, 2);
  const std::string zeroth = PlaceMade("DCIM/100CANON/img_0001.jpg", 64, 48, 3);
  // Neither this picture, in a folder below a camera folder, nor the one in MISC may appear in the
  // output.
  PlaceMade("DCIM/100CANON/SUB/IMG_0003.JPG", 64, 48, 4);
  PlaceMade("MISC/IMG_0004.JPG", 64, 48, 5);
  const std::vector<std::string> sources = {zeroth, first, second};
  int run = 0;
  // The second input ends in a slash, to check that the printed paths do not get a double one.
  for (const std::string& input : {card, card + "/DCIM/"}) {
    for (const char* jobs : {"1", "3"}) {
      const std::string output = root / ("out" + std::to_string(run++));
      const ProcessResult result = Run({"-i", input, "-o", output, "-p", "###", "-j", jobs});
      EXPECT_EQ(result.exitStatus, 0) << input << "\n" << result.err;
      EXPECT_EQ(result.err, "");
      // Builds the start of the expected paths: for the card's root it is the input, a slash and
      // "DCIM/"; for the DCIM folder the input already ends in a slash and nothing is added.
      const std::string base = input.ends_with('/') ? input : input + "/";
      const std::string inner = input == card ? "DCIM/" : "";
      EXPECT_EQ(Lines(result.out),
                (std::vector<std::string>{
                    base + inner + "100CANON/img_0001.jpg -> " + output + "/001.jpg",
                    base + inner + "100CANON/IMG_0002.JPG -> " + output + "/002.jpg",
                    base + inner + "101CANON/IMG_0101.JPG -> " + output + "/003.jpg"}))
          << input;
      ASSERT_EQ(FolderNames(output), (std::vector<std::string>{"001.jpg", "002.jpg", "003.jpg"}));
      for (std::size_t i = 0; i < sources.size(); ++i) {  // byte copies, in list order
        EXPECT_EQ(ReadBytes(output + "/" + FolderNames(output)[i]), ReadBytes(sources[i])) << i;
      }
    }
  }
}

// A card's root or its DCIM folder whose pictures are all outside the camera's folders: the
// message says where they are and the status is that of a usage error. A folder without pictures
// anywhere below stays a card with nothing to do.
TEST_F(KobBatchTest, AFolderAboveOtherFoldersOfPicturesNamesThem) {
  // PHOTOS and album hold pictures but are not camera folders, 102EMPTY is a camera folder without
  // pictures, and MISC has no picture at any depth.
  for (const char* folder : {"DCIM/PHOTOS", "DCIM/102EMPTY", "album", "MISC/SUB"}) {
    fs::create_directories(card + "/" + folder);
  }
  PlaceCorpus("valid_baseline_420_640x480.jpg", "DCIM/PHOTOS/IMG_0101.JPG");
  PlaceCorpus("valid_baseline_420_640x480.jpg", "album/IMG_0001.JPG");
  ASSERT_TRUE(WriteBytes(card + "/MISC/notes.txt", {'n'}));
  const std::string noPictures = "kob-batch: no pictures (*.jpg, *.heic, *.heif, *.hif) in ";
  struct Case {
    std::string input;
    std::vector<std::string> more;
    int exitStatus;
    std::string err;
  };
  // The subfolders are named relative to the input: DCIM/PHOTOS seen from the card's root is
  // PHOTOS seen from DCIM. The status is 2 where pictures were found elsewhere and 0 for MISC,
  // where there are none to point to.
  const Case cases[] = {
      {card, {}, 2, noPictures + card + "; pictures are in its subfolders: album DCIM/PHOTOS\n"},
      {card + "/DCIM", {}, 2,
       noPictures + card + "/DCIM; pictures are in its subfolders: PHOTOS\n"},
      {card + "/DCIM", {"--dry-run"}, 2,
       noPictures + card + "/DCIM; pictures are in its subfolders: PHOTOS\n"},
      {card + "/MISC", {}, 0, noPictures + card + "/MISC\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = Run(With({"-i", c.input, "-o", out}, c.more));
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.input;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(FolderNames(out).empty());
  }
}

TEST_F(KobBatchTest, ValuesAreTakenAsNumbersAndRecordedAsTheListsTexts) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  struct Case {
    std::vector<std::string> args;
    const char* comment;
  };
  // The comment records the list's own text and not what was typed: "1" becomes 1.00, ".95"
  // becomes 0.95 and "085" becomes 85. A setting that is not given is recorded as 1.00, and a
  // picture encoded anew without -q gets quality 75, as the third case shows.
  const Case cases[] = {
      {{"-g", "1.2,1,.95", "-s", "1.5", "-q", "085"}, "R=1.20 G=1.00 B=0.95 S=1.50 Q=85  "},
      {{"--gamma", "0.7,1.80,1.00", "--quality", "10"}, "R=0.70 G=1.80 B=1.00 S=1.00 Q=10  "},
      {{"-r", "320X240"}, "R=1.00 G=1.00 B=1.00 S=1.00 Q=75  "},
  };
  int run = 0;
  // Each case has an output folder of its own, so its file is 001.jpg every time.
  for (const Case& c : cases) {
    const std::string output = root / ("out" + std::to_string(++run));
    const ProcessResult result = Run(With(Folders(output), With({"-p", "###"}, c.args)));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(CommentSettings(output + "/001.jpg"), c.comment);
  }
}

// --- the profile -------------------------------------------------------------------------------

TEST_F(KobBatchTest, TheProfileGivesTheSettingsAndIsLeftByteForByteUnchanged) {
  PlaceCorpus("valid_1024x768.jpg", "PIC00001.JPG");
  PlaceCorpus("valid_baseline_420_640x480.jpg", "pic00002.jpg");
  const std::string profilePath = home + "/.config/kob.ini";
  // The values under [Options] are positions in the lists: Gamma_R=12 is 1.20, Gamma_G=16 is 1.00,
  // Gamma_B=17 is 0.95 and Quality=2 is 85. Saido has a position too, but DoSaido=0 switches it
  // off, so the comment must say S=1.00.
  WriteProfile(profilePath,
               "; written by hand\n[Folder]\nInput=" + card + "\nOutput=" + out +
                   "\nPrefix=trip\n[Options]\nDoGamma=1\nGamma_R=12\nGamma_G=16\nGamma_B=17\n"
                   "DoSaido=0\nSaido=9\nDoResize=1\nResize=4\nDoQuality=1\nQuality=2\n"
                   "[Position]\nMainFrame=100 50 600 450\n[Recent File List]\nFile1=/x.kob\n");
  // An old, known time: a profile written again with the same bytes would still be noticed by its
  // new time.
  SetLastWrite(profilePath, 1'000'000'000);
  const std::vector<std::uint8_t> before = ReadBytes(profilePath);
  const std::vector<std::string> configBefore = FolderNames(home + "/.config");

  // Without any argument the folders, the prefix and the conversions all come from the profile.
  const ProcessResult result = Run({});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"trip001.jpg", "trip002.jpg"}));
  EXPECT_EQ(CommentSettings(out + "/trip001.jpg"), "R=1.20 G=1.00 B=0.95 S=1.00 Q=85  ");
  const std::optional<DecodedJpeg> reduced = DecodeForTest(out + "/trip001.jpg");
  ASSERT_TRUE(reduced);
  EXPECT_EQ(reduced->width, 320);
  EXPECT_EQ(reduced->height, 240);

  // Options override the profile for one run only.
  const ProcessResult overridden =
      Run({"-o", root / "out2", "-p", "###", "--no-gamma", "-s", "2.00", "--no-size"});
  ASSERT_EQ(overridden.exitStatus, 0) << overridden.err;
  EXPECT_EQ(FolderNames(root / "out2"), (std::vector<std::string>{"001.jpg", "002.jpg"}));
  // The gamma switched off gives 1.00 three times, -s turns the saturation on although the profile
  // has it off, and the quality 85 still comes from the profile, as no option speaks of it.
  EXPECT_EQ(CommentSettings(root / "out2/001.jpg"), "R=1.00 G=1.00 B=1.00 S=2.00 Q=85  ");
  EXPECT_EQ(DecodeForTest(root / "out2/001.jpg")->width, 1024);

  // After both runs the profile has the same bytes and the same time, and its folder holds no
  // further file.
  EXPECT_EQ(ReadBytes(profilePath), before);
  EXPECT_EQ(LastWriteSeconds(profilePath), 1'000'000'000);
  EXPECT_EQ(FolderNames(home + "/.config"), configBefore);
}

TEST_F(KobBatchTest, ProfileOptionReadsThatFileInstead) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  // A second profile in the default place, with another prefix: a file named home001.jpg would
  // show that --profile was not heeded.
  WriteProfile(home + "/.config/kob.ini", "[Folder]\nPrefix=home\n");
  const std::string other = root / "other.ini";
  WriteProfile(other, "[Folder]\nPrefix=other\n[Options]\nDoQuality=1\nQuality=0\n");
  const std::vector<std::uint8_t> before = ReadBytes(other);

  const ProcessResult result = Run(With(Folders(out), {"--profile", other}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(FolderNames(out), std::vector<std::string>{"other001.jpg"});
  EXPECT_EQ(CommentSettings(out + "/other001.jpg"), "R=1.00 G=1.00 B=1.00 S=1.00 Q=95  ");
  EXPECT_EQ(ReadBytes(other), before);
}

TEST_F(KobBatchTest, AStoredPatternIsTakenAsTheWindowsDropDownShowsIt) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  struct Case {
    const char* stored;
    std::vector<std::string> args;
    const char* name;  // the output's file name, as a regular expression
  };
  // A stored date pattern is recognised in either case of its letters and filled in, "#" and an
  // empty text fall back to the plain number, and other text becomes a prefix before 001. The last
  // case gives the same YYMMDD with -p, where it is literal text.
  const Case cases[] = {
      {"YYMMDD", {}, R"(\d{6}01\.jpg)"},
      {"yy-mm-dd-###", {}, R"(\d\d-\d\d-\d\d-001\.jpg)"},
      {"#", {}, R"(001\.jpg)"},
      {"", {}, R"(001\.jpg)"},
      {"trip", {}, R"(trip001\.jpg)"},
      // Typed on the command line, as typed into the drop-down: used as it stands.
      {"###", {"-p", "YYMMDD"}, R"(YYMMDD001\.jpg)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteProfile(home + "/.config/kob.ini", std::string("[Folder]\nPrefix=") + c.stored + "\n");
    // A dry run takes no names, so each case finds the same empty output folder and starts from
    // the first number.
    const ProcessResult result = Run(With(With(Folders(out), {"--dry-run"}), c.args));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    // The output path begins four characters after the start of " -> "; only its last part is
    // compared with the pattern.
    const std::string name = fs::path(lines[0].substr(lines[0].find(" -> ") + 4)).filename();
    EXPECT_TRUE(std::regex_match(name, std::regex(c.name))) << name;
  }
}

TEST_F(KobBatchTest, AProfileThatCannotBeReadStopsTheRunAndIsKept) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  const std::string profilePath = home + "/.config/kob.ini";
  // Holds both faults the message speaks of: a NUL byte, and the bytes FF FE, which no UTF-8 text
  // contains.
  const std::vector<std::uint8_t> garbage{'[', 'F', 0, 0xFF, 0xFE, ']', '\n'};
  ASSERT_TRUE(WriteBytes(profilePath, garbage));
  const ProcessResult result = Run(Folders(out));
  EXPECT_EQ(result.exitStatus, 2);
  // Readable but no profile: the line says so, not a matter of permissions.
  EXPECT_EQ(result.err, "kob-batch: cannot read the profile " + profilePath +
                            ": not a profile text (a NUL byte, or bytes that are not UTF-8)\n");
  EXPECT_FALSE(fs::exists(out));
  // The unreadable profile must not be replaced by a fresh one, as the user may still want to
  // rescue it.
  EXPECT_EQ(ReadBytes(profilePath), garbage);
}

TEST_F(KobBatchTest, AFolderInThePlaceOfTheProfileIsNamedAsOne) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  const std::string profilePath = home + "/.config/kob.ini";
  // Opening a folder can succeed where reading it fails, so the message has to carry the system's
  // reason for a folder and not the one about a text that is no profile.
  fs::create_directories(profilePath);
  const ProcessResult result = Run(Folders(out));
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.err, "kob-batch: cannot read the profile " + profilePath + ": " +
                            std::strerror(EISDIR) + "\n");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(fs::is_directory(profilePath));
}

// --- what is written ---------------------------------------------------------------------------

TEST_F(KobBatchTest, DryRunPrintsTheRunsLinesAndWritesNothing) {
  // Made in the opposite of list order, with names in mixed case: the expected lines begin with
  // PIC00001.JPG, then pic00002.jpg, then PIC00010.JPG.
  const std::string a = PlaceCorpus("valid_baseline_420_640x480.jpg", "PIC00010.JPG");
  const std::string b = PlaceCorpus("valid_greyscale.jpg", "pic00002.jpg");
  const std::string c = PlaceCorpus("valid_progressive.jpg", "PIC00001.JPG");
  fs::create_directories(out);
  // A taken name, which the dry run must step over as the real run does: the numbers begin at 002.
  ASSERT_TRUE(WriteBytes(out + "/001.jpg", {'k'}));
  const std::vector<std::string> args = With(Folders(out), {"-p", "###", "-q", "90"});

  const ProcessResult dry = Run(With(args, {"--dry-run"}));
  ASSERT_EQ(dry.exitStatus, 0) << dry.err;
  EXPECT_EQ(Lines(dry.out), (std::vector<std::string>{c + " -> " + out + "/002.jpg",
                                                      b + " -> " + out + "/003.jpg",
                                                      a + " -> " + out + "/004.jpg"}));
  EXPECT_EQ(FolderNames(out), std::vector<std::string>{"001.jpg"});
  // An output folder that does not exist yet but could be made is accepted by a dry run and still
  // not made.
  const ProcessResult dryMissing = Run({"-i", card, "-o", root / "none/", "-n"});
  EXPECT_EQ(dryMissing.exitStatus, 0) << dryMissing.err;
  EXPECT_FALSE(fs::exists(root / "none"));
  // One the run could not make either: the run's message and status.
  const ProcessResult dryDeep = Run({"-i", card, "-o", root / "none/deeper", "-n"});
  EXPECT_EQ(dryDeep.exitStatus, 2);
  EXPECT_TRUE(Contains(dryDeep.err, "親フォルダがないため、このフォルダを作成できません"))
      << dryDeep.err;
  EXPECT_EQ(dryDeep.out, "");

  const ProcessResult real = Run(args);
  ASSERT_EQ(real.exitStatus, 0) << real.err;
  // The main promise of a dry run: the real run, made afterwards with the same arguments, prints
  // exactly the same text.
  EXPECT_EQ(real.out, dry.out);
  EXPECT_EQ(FolderNames(out),
            (std::vector<std::string>{"001.jpg", "002.jpg", "003.jpg", "004.jpg"}));
}

// The pictures that cannot be read take no name in the run, so the dry run must read them too.
TEST_F(KobBatchTest, DryRunGivesTheNamesAndStatusOfTheRunWhenPicturesCannotBeRead) {
  // Two of the four pictures cannot be converted: a.jpg is no JPEG, and c.jpg has 1025 x 768 =
  // 787200 pixels, more than the 786432 allowed below. The good ones, b.jpg and d.jpg, must
  // therefore be numbered 001 and 002.
  PlaceCorpus("random_bytes.jpg", "a.jpg");
  PlaceCorpus("valid_baseline_420_640x480.jpg", "b.jpg");
  PlaceCorpus("valid_1025x768.jpg", "c.jpg");
  PlaceCorpus("valid_greyscale.jpg", "d.jpg");
  const std::vector<std::string> args =
      With(Folders(out), {"-p", "###", "-q", "90", "-j", "3", "--max-pixels", "786432"});

  const ProcessResult dry = Run(With(args, {"--dry-run"}));
  EXPECT_EQ(dry.exitStatus, 1);
  EXPECT_EQ(Lines(dry.out), (std::vector<std::string>{card + "/b.jpg -> " + out + "/001.jpg",
                                                      card + "/d.jpg -> " + out + "/002.jpg"}));
  EXPECT_TRUE(Contains(dry.err, "JPEGファイル【" + card + "/a.jpg】を読み込めませんでした"))
      << dry.err;
  EXPECT_TRUE(Contains(dry.err, "このサイズの画像ファイルはサポートしていません")) << dry.err;
  EXPECT_TRUE(Contains(dry.err, "kob-batch: 2 of 4 pictures would not be written")) << dry.err;
  EXPECT_FALSE(fs::exists(out));

  const ProcessResult real = Run(args);
  EXPECT_EQ(real.exitStatus, 1);
  EXPECT_EQ(real.out, dry.out);
}
// 1003 pictures of a card's two folders, made out of name order: the first 999 of the list's order
// are converted (not the first the folders happen to give), and the rest are named.
TEST_F(KobBatchTest, MoreThan999PicturesKeepTheFirstInListOrderAndNameTheRest) {
  const std::vector<std::uint8_t> tiny = ReadBytes(CorpusFile("valid_1x1.jpg"));
  constexpr int kPictures = 1003;
  constexpr int kInFirstFolder = 500;
  fs::create_directories(card + "/DCIM/100CANON");
  fs::create_directories(card + "/DCIM/101CANON");
  // The path of the picture at position n of the list: numbers below 500 are in 100CANON and the
  // rest in 101CANON, so the order by folder and then by name is the order of n.
  const auto pathOf = [&](int n) {
    char name[40];
    std::snprintf(name, sizeof name, "/DCIM/%dCANON/P%04d.jpg", n < kInFirstFolder ? 100 : 101, n);
    return card + name;
  };
  for (int i = 0; i < kPictures; ++i) {
    // The step shares no factor with 1003 (17 x 59), so i * 7919 modulo 1003 meets each number
    // once, in a scattered order. The largest product, 1002 * 7919, fits an int easily.
    ASSERT_TRUE(WriteBytes(pathOf((i * 7919) % kPictures), tiny));  // 7919 is prime
  }
  const ProcessResult result = Run(With(Folders(out), {"-p", "###", "--dry-run"}));
  // Pictures left out count as a failure of the run, even though those within the limit would
  // convert.
  EXPECT_EQ(result.exitStatus, 1);
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 999u);
  for (int n = 0; n < 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%03d.jpg", n + 1);
    // Picture n must get number n + 1. The ASSERT ends the test at the first difference, as one
    // wrong place would shift hundreds of lines after it.
    ASSERT_EQ(lines[static_cast<std::size_t>(n)], pathOf(n) + " -> " + out + name);
  }
  EXPECT_TRUE(Contains(result.err, "一度に変換できる画像は９９９個までです")) << result.err;
  EXPECT_TRUE(Contains(result.err,
                       "kob-batch: the input folder holds 1003 pictures, more than 999; the last 4 "
                       "in list order were left out, from " +
                           pathOf(999) + " to " + pathOf(1002) + "\n"))
      << result.err;

  // One left out is named alone.
  fs::remove(pathOf(0));
  // Together with the removals before and after it this leaves 1000 pictures, one more than the
  // limit, for the message in the singular.
  fs::remove(pathOf(1));
  fs::remove(pathOf(2));
  const ProcessResult one = Run(With(Folders(out), {"-p", "###", "--dry-run"}));
  EXPECT_EQ(one.exitStatus, 1);
  EXPECT_TRUE(Contains(one.err,
                       "kob-batch: the input folder holds 1000 pictures, more than 999; the last "
                       "one in list order was left out: " + pathOf(1002) + "\n"))
      << one.err;
}

struct DamagedCase {
  const char* name;
  int jobs;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedPictureTest : public KobBatchTest,
                           public ::testing::WithParamInterface<DamagedCase> {};

// Mixes three good pictures with a file of random bytes, an empty file and one of 787200 pixels
// against a limit of 786432. The order of the messages and the numbers must not depend on which
// thread finishes first, so the same texts are expected for one thread and for eight.
TEST_P(DamagedPictureTest, IsReportedWithStatus1AndTheGoodOnesAreWritten) {
  const std::string good1 = PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  const std::string bad1 = PlaceCorpus("random_bytes.jpg", "b.jpg");
  const std::string good2 = PlaceCorpus("valid_portrait_480x640.jpg", "c.jpg");
  const std::string bad2 = PlaceCorpus("zero_length.jpg", "d.jpg");
  const std::string large = PlaceCorpus("valid_1025x768.jpg", "e.jpg");
  const std::string good3 = PlaceCorpus("valid_greyscale.jpg", "f.jpg");
  const std::string jobs = std::to_string(GetParam().jobs);

  const ProcessResult result =
      Run(With(Folders(out), {"-p", "###", "-q", "75", "-j", jobs, "--max-pixels", "786432"}));
  EXPECT_EQ(result.exitStatus, 1);
  // A picture that cannot be read takes no name, as in the window's run.
  EXPECT_EQ(Lines(result.out), (std::vector<std::string>{good1 + " -> " + out + "/001.jpg",
                                                         good2 + " -> " + out + "/002.jpg",
                                                         good3 + " -> " + out + "/003.jpg"}));
  EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"001.jpg", "002.jpg", "003.jpg"}));
  // The system's messages and the library's reason, one line naming the picture, in list order
  // whatever the threads: nothing else reaches standard error.
  EXPECT_EQ(Lines(result.err),
            (std::vector<std::string>{"JPEGファイル【" + bad1 + "】を読み込めませんでした",
                                      "kob-batch: " + bad1 + ": Not a JPEG file: starts with 0x9d 0x79",
                                      "kob-batch: not written: " + bad1,
                                      "JPEGファイル【" + bad2 + "】を読み込めませんでした",
                                      "kob-batch: " + bad2 + ": Empty input file",
                                      "kob-batch: not written: " + bad2,
                                      "このサイズの画像ファイルはサポートしていません",
                                      "kob-batch: the picture is 1025 x 768 pixels and needs "
                                      "MaxPixel=787200 (now 786432); raise MaxPixel under "
                                      "[Options] in the profile, or give --max-pixels 787200",
                                      "kob-batch: not written: " + large,
                                      "kob-batch: 3 of 6 pictures were not written"}));
}

// One thread gives the plain order; eight threads are more than the six pictures, so all of them
// can be under way together.
INSTANTIATE_TEST_SUITE_P(Jobs, DamagedPictureTest,
                         ::testing::Values(DamagedCase{"OneThread", 1},
                                           DamagedCase{"EightThreads", 8}),
                         CaseName<DamagedCase>);

struct JobsCase {
  const char* name;
  std::vector<std::string> settings;
};

void PrintTo(const JobsCase& c, std::ostream* out) { *out << c.name; }

class JobsTest : public KobBatchTest, public ::testing::WithParamInterface<JobsCase> {};

// Converts the same twelve pictures with one thread and with eight, into two folders, and compares
// the printed lines, the names, the bytes and the times. The lines of the first run are then used
// to find the source of each output.
TEST_P(JobsTest, EveryNumberOfThreadsWritesTheSameNamesBytesAndTimes) {
  std::vector<std::string> sources;
  for (int i = 0; i < 6; ++i) {
    // Three sizes in turn, 640 x 480, 704 x 528 and 768 x 576, so the pictures take different
    // amounts of work and threads may finish out of order.
    sources.push_back(PlaceMade("M" + std::to_string(i) + ".jpg", 640 + 64 * (i % 3),
                                480 + 48 * (i % 3), i));
  }
  // The corpus pictures differ in form as well as in size: portrait, CMYK, a single pixel, restart
  // markers and another colour sampling. Each has its own time, so a time given to the wrong
  // output would be noticed.
  sources.push_back(PlaceCorpus("valid_1024x768.jpg", "P1.JPG", 1'050'000'000));
  sources.push_back(PlaceCorpus("valid_portrait_480x640.jpg", "P2.jpg", 1'050'000'001));
  sources.push_back(PlaceCorpus("valid_cmyk_adobe.jpg", "P3.jpg", 1'050'000'002));
  sources.push_back(PlaceCorpus("valid_1x1.jpg", "P4.jpg", 1'050'000'003));
  sources.push_back(PlaceCorpus("valid_restart_markers.jpg", "P5.jpg", 1'050'000'004));
  sources.push_back(PlaceCorpus("valid_baseline_444.jpg", "P6.jpg", 1'050'000'005));

  const std::string one = root / "one";
  const std::string eight = root / "eight";
  const ProcessResult runOne = Run(With(Folders(one), With({"-j", "1"}, GetParam().settings)));
  const ProcessResult runEight =
      Run(With(Folders(eight), With({"--jobs", "8"}, GetParam().settings)));
  ASSERT_EQ(runOne.exitStatus, 0) << runOne.err;
  ASSERT_EQ(runEight.exitStatus, 0) << runEight.err;

  const std::vector<std::string> names = FolderNames(one);
  ASSERT_EQ(names.size(), sources.size());
  EXPECT_EQ(FolderNames(eight), names);
  const std::vector<std::string> lines = Lines(runOne.out);
  ASSERT_EQ(lines.size(), sources.size());
  std::vector<std::string> eightLines = Lines(runEight.out);
  // The two runs can differ in the output folder alone, so that folder is replaced in the second
  // run's lines before they are compared.
  for (std::string& line : eightLines) {
    const std::size_t folder = line.find(" -> " + eight + "/");
    ASSERT_NE(folder, std::string::npos) << line;
    // The folder's path starts four characters after the start of " -> ", and only its own length
    // is replaced, which keeps the file name.
    line.replace(folder + 4, eight.size(), one);
  }
  EXPECT_EQ(eightLines, lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string source = lines[i].substr(0, lines[i].find(" -> "));
    const std::string output = lines[i].substr(lines[i].find(" -> ") + 4);
    const std::string name = fs::path(output).filename().string();
    EXPECT_EQ(ReadBytes(output), ReadBytes(eight + "/" + name)) << name;
    // An output carries the last-write time of its source, and not the time of the run.
    EXPECT_EQ(LastWriteSeconds(output), LastWriteSeconds(source)) << name;
    EXPECT_EQ(LastWriteSeconds(eight + "/" + name), LastWriteSeconds(source)) << name;
  }
}

// The first set encodes each picture anew. The second leaves colours and quality alone and has a
// frame of 640 x 480, which some of the pictures already fit and others exceed, so both paths are
// run with threads.
INSTANTIATE_TEST_SUITE_P(
    Settings, JobsTest,
    ::testing::Values(
        JobsCase{"Converted", {"-g", "1.20,1.00,0.95", "-s", "1.50", "-r", "320x240", "-q", "75"}},
        JobsCase{"CopiedAndReduced", {"--no-gamma", "--no-saturation", "-r", "640x480",
                                      "--no-quality", "-p", "YYMMDD##"}}),
    CaseName<JobsCase>);

// Stops a run of forty pictures part way with two threads at work. What is in the output folder
// afterwards must be numbered without a gap, decode fully and match the printed lines in number.
TEST_F(KobBatchTest, AnInterruptFinishesThePicturesUnderWayAndLeavesNothingPartial) {
  const std::string photo = std::string(KOB_TEST_DATA) + "/photos/photo-1024x768.jpg";
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/P%02d.JPG", i);
    ASSERT_TRUE(WriteBytes(card + name, ReadBytes(photo)));
  }
  const ProcessResult result =
      RunProcess(KOB_BATCH_EXE,
                 With(Folders(out), {"-p", "###", "-g", "1.2,1,1", "-r", "320x240", "-j", "2"}),
                 home, 1);
  // Ended by the signal, as the shell expects of an interrupted command.
  EXPECT_EQ(result.signal, SIGINT) << result.err;
  EXPECT_TRUE(Contains(result.err, "kob-batch: stopped; ")) << result.err;
  const std::vector<std::string> names = FolderNames(out);
  // Fewer files than pictures, or the run would have ended before the interrupt and the test would
  // have shown nothing.
  EXPECT_LT(names.size(), 40u);
  EXPECT_EQ(Lines(result.out).size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%03d.jpg", static_cast<int>(i) + 1);
    // The sorted names must be 001, 002 and so on without a gap. A temporary file left behind
    // would also fail here, as it would stand among the names.
    EXPECT_EQ(names[i], expected);
    const std::optional<DecodedJpeg> written = DecodeForTest(out + "/" + names[i]);
    ASSERT_TRUE(written) << names[i];
    EXPECT_EQ(written->width, 320);
  }
}

TEST_F(KobBatchTest, AMaxPixelTheMachineCannotGiveFallsBackToWhatFits) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory needs terabytes of address space: under a "
                  "ulimit -v the program could not start at all";
#endif
  const std::string fits = PlaceCorpus("valid_1024x768.jpg", "a.jpg");
  PlaceCorpus("valid_1025x768.jpg", "b.jpg");
  // The shell below sets the limit and then replaces itself with kob-batch through exec, so the
  // exit status is that of the program. The first argument after the script becomes $0, here the
  // program's path, and the remaining ones become $@.
  WriteProfile(home + "/.config/kob.ini", "[Options]\nMaxPixel=2000000000\n");
  // An address space of about 1 GB cannot hold two areas of 2000000000 pixels, nor the default's
  // 100000000: the first cameras' 1024 x 768 fit.
  const ProcessResult result = RunProcess(
      "/bin/sh",
      With({"-c", "ulimit -v 1000000 && exec \"$0\" \"$@\"", KOB_BATCH_EXE},
           With(Folders(out), {"-p", "###", "-q", "75"})),
      home);
  // The run does not give up for lack of memory: it goes on with a smaller capacity, and status 1
  // comes from b.jpg, one column wider than the 1024 x 768 that fits.
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_EQ(Lines(result.out), std::vector<std::string>{fits + " -> " + out + "/001.jpg"});
  EXPECT_TRUE(Contains(result.err, "このサイズの画像ファイルはサポートしていません")) << result.err;
}

// --- names already taken -----------------------------------------------------------------------

TEST_F(KobBatchTest, AnExistingFileIsNeverOverwritten) {
  const std::string a = PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  PlaceCorpus("valid_greyscale.jpg", "b.jpg");
  fs::create_directories(out);
  const std::vector<std::uint8_t> kept{'k', 'e', 'p', 't'};
  // The name the first picture would take. It must keep its bytes, and both pictures move on to
  // 002 and 003.
  ASSERT_TRUE(WriteBytes(out + "/001.jpg", kept));

  const ProcessResult result = Run(With(Folders(out), {"-p", "###"}));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(ReadBytes(out + "/001.jpg"), kept);
  EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"001.jpg", "002.jpg", "003.jpg"}));
  // No conversion was asked for, so the first picture's output is a byte copy, here under the next
  // free number.
  EXPECT_EQ(ReadBytes(out + "/002.jpg"), ReadBytes(a));
}

TEST_F(KobBatchTest, ATakenFallbackNameIsReportedAndKept) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  fs::create_directories(out);
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%03d.jpg", n);
    // Empty files hold a name just as others do: the run may not take them for placeholders it can
    // fill.
    ASSERT_TRUE(WriteBytes(out + name, {}));
  }
  const std::vector<std::uint8_t> kept{'k', 'e', 'p', 't'};
  // With the fallback name taken as well, the picture has nowhere to go; the file with that name
  // must be reported and left as it is.
  ASSERT_TRUE(WriteBytes(out + "/xxx.jpg", kept));

  const ProcessResult result = Run(With(Folders(out), {"-p", "###", "-q", "75"}));
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(Contains(result.err, "J６iファイル【" + out + "/xxx.jpg】を作成できませんでした"))
      << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadBytes(out + "/xxx.jpg"), kept);
  EXPECT_EQ(FolderNames(out).size(), 1000u);
}

// With all numbers taken, two pictures compete for the single name xxx.jpg. The first in list
// order must get it with eight threads as with one, and the second is reported and makes the
// status 1.
TEST_F(KobBatchTest, AFallbackNameGoesToTheFirstPictureOnlyForEveryNumberOfThreads) {
  const std::string a = PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  const std::string b = PlaceCorpus("valid_greyscale.jpg", "b.jpg");
  for (const char* jobs : {"1", "8"}) {
    const std::string output = root / (std::string("out") + jobs);
    fs::create_directories(output);
    for (int n = 1; n <= 999; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "/%03d.jpg", n);
      ASSERT_TRUE(WriteBytes(output + name, {}));
    }
    const ProcessResult result = Run(With(Folders(output), {"-p", "###", "-j", jobs}));
    EXPECT_EQ(result.exitStatus, 1) << jobs;
    EXPECT_EQ(Lines(result.out), std::vector<std::string>{a + " -> " + output + "/xxx.jpg"});
    // The content tells whose file it is: the name alone would be the same if the second picture
    // had won.
    EXPECT_EQ(ReadBytes(output + "/xxx.jpg"), ReadBytes(a)) << jobs;
    EXPECT_TRUE(Contains(result.err, "J６iファイル【" + output + "/xxx.jpg】を作成できませんでした"))
        << result.err;
  }
}

// --- the same files as the window's run --------------------------------------------------------

// The form's side of a run that nobody watches: the settings are saved nowhere.
class SilentHost final : public RunHost {
 public:
  // These calls belong to the form around a run. They do nothing here, so the run under test
  // cannot change a selection, open a dialog or write a profile through its host.
  void SelectPicture(int) override {}
  void OnBrowseInput() override {}
  void SaveSettings() override {}
};

// A clock that moves only when the code pauses, so a pause costs the test no real time.
class TestClock final : public Clock {
 public:
  std::int64_t NowSeconds() const override { return seconds; }
  // Rounds to whole seconds and adds one, so even a pause of 0 ms moves the clock on: 0 ms gives 1
  // s and 2500 ms gives 3 s. Code that waits for time to pass therefore cannot loop for ever.
  void Pause(int milliseconds) override { seconds += milliseconds / 1000 + 1; }
  std::int64_t seconds = 1'700'000'000;
};

// Holds the same settings twice: args for the command line, and the other fields for the window's
// controls. The two must agree, or the test compares different conversions.
struct WindowCase {
  const char* name;
  std::vector<std::string> args;
  int doGamma, doSaido, doResize, doQuality;
  // The texts of the list entries to select, written as the lists have them, such as "1.00" and
  // not "1".
  const char* red;
  const char* green;
  const char* blue;
  const char* saturation;
  const char* size;
  const char* quality;
  const char* prefix;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

// Adds the window's side to the fixture: RunWindow drives a ConversionRun over the same card, with
// the real file system but a recorded window and a test clock.
class SameAsWindowTest : public KobBatchTest, public ::testing::WithParamInterface<WindowCase> {
 protected:
  // Converts the card as the window does: a run started on line 0 with workers pictures at once
  // (0: as many as the window takes), its ticks driven as the workers finish.
  void RunWindow(const std::string& output, int workers) {
    const WindowCase& c = GetParam();
    RecordingWindowSystem window;
    // The values of a case are chosen in the window's lists, while the switches and folders go
    // into the settings below; the run is given both.
    window.SelectListText(ControlId::GammaRedList, c.red);
    window.SelectListText(ControlId::GammaGreenList, c.green);
    window.SelectListText(ControlId::GammaBlueList, c.blue);
    window.SelectListText(ControlId::SaturationList, c.saturation);
    window.SelectListText(ControlId::SizeList, c.size);
    window.SelectListText(ControlId::QualityList, c.quality);
    window.texts = FormTexts{card, output, c.prefix};
    ConversionSettings settings;
    settings.inputFolder = card;
    settings.outputFolder = output;
    settings.prefix = c.prefix;
    settings.doGamma = c.doGamma;
    settings.doSaido = c.doSaido;
    settings.doResize = c.doResize;
    settings.doQuality = c.doQuality;
    settings.maxPixel = kDefaultMaxPixel;
    LinuxFileSystem files;
    TestClock clock;
    SourceList list;
    OutputNaming naming;
    SilentHost host;
    // The run is given these objects by name and works with them until it ends, so it is declared
    // after them and is destroyed first.
    ConversionRun run(window, files, clock, settings, list, naming, host);
    if (workers > 0) run.SetWorkers(workers);
    run.OnTimer();
    ASSERT_EQ(window.PictureSelection(), 0);
    run.OnStartAbort();
    ASSERT_TRUE(run.running());
    // Each turn waits for the workers, for ten seconds at most, and then lets a tick take up what
    // they finished. The limit of 1000 ticks makes a run that never ends fail the check after the
    // loop, where it would otherwise hang the test.
    for (int tick = 0; tick < 1000 && run.running(); ++tick) {
      run.WaitForRunProgress(std::chrono::seconds(10));
      run.OnTimer();
    }
    EXPECT_FALSE(run.running());
  }
};

// Converts eight pictures once with kob-batch and then three times as the window does, with one
// worker, with two and with the window's own number. The names, bytes and last-write times must be
// the same each time.
TEST_P(SameAsWindowTest, WritesTheFilesOfTheWindowsRunByteForByte) {
  for (int i = 0; i < 3; ++i) PlaceMade("M" + std::to_string(i) + ".jpg", 800, 600, i + 20);
  PlaceCorpus("valid_1024x768.jpg", "P1.JPG");
  PlaceCorpus("valid_baseline_420_640x480.jpg", "P2.jpg");
  PlaceCorpus("valid_portrait_480x640.jpg", "P3.jpg");
  // Too large for the buffers at full size: skipped by both, unless it is reduced, when both
  // decode it at 7/8 and take it through the antialiasing step to 1024 wide.
  PlaceCorpus("valid_16x9_1280x720.jpg", "P4.jpg");
  PlaceCorpus("valid_greyscale.jpg", "P5.jpg");
  const bool reduced = GetParam().doResize != 0;

  const ProcessResult batch = Run(With(Folders(out), GetParam().args));
  EXPECT_EQ(batch.exitStatus, reduced ? 0 : 1) << batch.err;
  const std::vector<std::string> names = FolderNames(out);
  EXPECT_EQ(names.size(), reduced ? 8u : 7u);

  for (const int workers : {1, 2, 0}) {
    // A new folder for each number of workers, as files from an earlier round would take the
    // names.
    const std::string windowOut = root / ("window-" + std::to_string(workers));
    RunWindow(windowOut, workers);
    EXPECT_EQ(FolderNames(windowOut), names) << workers << " workers";
    for (const std::string& name : names) {
      EXPECT_EQ(ReadBytes(out + "/" + name), ReadBytes(windowOut + "/" + name))
          << name << ", " << workers << " workers";
      EXPECT_EQ(LastWriteSeconds(out + "/" + name), LastWriteSeconds(windowOut + "/" + name))
          << name << ", " << workers << " workers";
    }
  }
}

// In ReduceOnly the colour and quality switches are 0 although the lists still have entries
// selected, which matches the --no- options on the command line.
INSTANTIATE_TEST_SUITE_P(
    Settings, SameAsWindowTest,
    ::testing::Values(
        WindowCase{"AllOn",
                   {"-g", "1.2,1,0.95", "-s", "1.5", "-r", "320x240", "-q", "75", "-p",
                    "YY-MM-DD-###"},
                   1, 1, 1, 1, "1.20", "1.00", "0.95", "1.50", "320x240", "75", "YY-MM-DD-###"},
        WindowCase{"ReduceOnly",
                   {"--no-gamma", "--no-saturation", "-r", "640x480", "--no-quality", "-p",
                    "card"},
                   0, 0, 1, 0, "1.00", "1.00", "1.00", "1.00", "640x480", "75", "card"}),
    CaseName<WindowCase>);

// --- pictures of today's cameras ---------------------------------------------------------------

// A 640 x 480 picture stored sideways (EXIF Orientation 6), taken on 2024-05-01 at 13:05:09.
std::string PlaceSideways(const std::string& card, const std::string& name) {
  // Builds an EXIF block with the orientation in IFD0 and the date taken in the EXIF directory,
  // wraps it in an APP1 segment behind the "Exif" identifier and its two NUL bytes, and puts that
  // segment at the head of a freshly encoded JPEG.
  ExifBlockContent exif;
  exif.ifd0.push_back(ShortField(exif.order, tiff_tag::kOrientation, 6));
  exif.exif.push_back(AsciiField(tiff_tag::kDateTimeOriginal, "2024:05:01 13:05:09"));
  const std::vector<std::uint8_t> jpeg = EncodeTestJpeg(640, 480, GradientPixel);
  const std::string path = card + "/" + name;
  EXPECT_TRUE(WriteBytes(
      path, WithHeadSegments(jpeg, {JpegSegment(0xE1, SegmentPayload(std::string("Exif\0\0", 6),
                                                                      MakeExifBlock(exif)))})));
  return path;
}

// Walks the segments up to the start of the scan (0xDA) and looks for an APP1 segment (0xE1) that
// begins with "Exif". The identifier has to be compared, because APP1 is used for XMP data too.
bool HasExifSegment(const std::vector<std::uint8_t>& bytes) {
  std::size_t i = 2;
  // Ten bytes are the marker (2), the length (2) and the six bytes of the EXIF identifier, so the
  // comparison below stays within the data.
  while (i + 10 <= bytes.size() && bytes[i] == 0xFF && bytes[i + 1] != 0xDA) {
    if (bytes[i + 1] == 0xE1 && std::string(bytes.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                            bytes.begin() + static_cast<std::ptrdiff_t>(i + 8)) ==
                                    "Exif") {
      return true;
    }
    // The length counts its own two bytes but not the marker's: a segment of length 16 is left by
    // a step of 18.
    i += 2 + static_cast<std::size_t>(bytes[i + 2] << 8 | bytes[i + 3]);
  }
  return false;
}

struct TodaysCase {
  const char* name;
  std::vector<std::string> args;   // after the folders, -r 320x240 and -p YYMMDD-HHMMSS
  const char* profileOptions;      // lines under [Options] of the profile given with --profile
  int width, height;               // of the written picture
  bool exifKept;
  bool namedByDateTaken;
};

void PrintTo(const TodaysCase& c, std::ostream* out) { *out << c.name; }

class TodaysPicturesTest : public KobBatchTest, public ::testing::WithParamInterface<TodaysCase> {};

// Converts one sideways picture under a profile and options that may contradict it, and reads the
// effect off the file: its shape tells whether it was turned, its segments whether the EXIF data
// was kept, and its name which date was used.
TEST_P(TodaysPicturesTest, OptionsAndProfileKeysTakeEffect) {
  const TodaysCase& c = GetParam();
  const std::string source = PlaceSideways(card, "IMG_0001.JPG");
  // A time in 1998, far from the date taken in 2024, so the file name shows which of the two was
  // used.
  SetLastWrite(source, 900'000'000);
  const std::string profile = root / "kob.ini";
  WriteProfile(profile, std::string("[Options]\n") + c.profileOptions);
  const ProcessResult result = Run(
      With(Folders(out), With({"-r", "320x240", "-p", "YYMMDD-HHMMSS", "--profile", profile},
                              c.args)));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::vector<std::string> names = FolderNames(out);
  ASSERT_EQ(names.size(), 1u);
  // Compares two truth values: the name from the EXIF date must appear exactly when the case
  // expects it, and any other name counts as one from the file's time.
  EXPECT_EQ(names[0] == "240501-130509.jpg", c.namedByDateTaken) << names[0];
  const std::vector<std::uint8_t> written = ReadBytes(out + "/" + names[0]);
  const std::optional<DecodedJpeg> decoded = DecodeForTest(out + "/" + names[0]);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, c.width);
  EXPECT_EQ(decoded->height, c.height);
  EXPECT_EQ(HasExifSegment(written), c.exifKept);
}

// The stored picture is 640 x 480. Turned upright it is 480 x 640 and comes out as 240 x 320; left
// as stored it comes out as 320 x 240. The cases in pairs show a profile key taking effect and an
// option overriding it.
INSTANTIATE_TEST_SUITE_P(
    Options, TodaysPicturesTest,
    ::testing::Values(
        TodaysCase{"Defaults", {}, "", 240, 320, true, true},
        TodaysCase{"NoRotate", {"--no-rotate"}, "", 320, 240, true, true},
        TodaysCase{"AutoRotateOffInTheProfile", {}, "AutoRotate=0\n", 320, 240, true, true},
        TodaysCase{"NoExif", {"--no-exif"}, "", 240, 320, false, true},
        TodaysCase{"KeepExifOffInTheProfile", {}, "KeepExif=0\n", 240, 320, false, true},
        TodaysCase{"KeepExifOverridesTheProfile", {"--keep-exif"}, "KeepExif=0\n", 240, 320, true,
                   true},
        TodaysCase{"DateFile", {"--date", "file"}, "", 240, 320, true, false},
        TodaysCase{"DateSourceOffInTheProfile", {}, "DateSource=0\n", 240, 320, true, false},
        TodaysCase{"DateExifOverridesTheProfile", {"--date", "exif"}, "DateSource=0\n", 240, 320,
                   true, true}),
    CaseName<TodaysCase>);

// What a phone's picture says of where it was taken stays out of kob-batch's files unless asked;
// what is kept is valid as exiftool reads it.
TEST_F(KobBatchTest, TheLocationIsLeftOutUnlessAskedAndTheKeptExifIsValid) {
  ExifBlockContent exif;
  exif.ifd0.push_back(AsciiField(tiff_tag::kMake, "KOB Phone"));
  exif.exif.push_back(AsciiField(tiff_tag::kDateTimeOriginal, "2024:05:01 13:05:09"));
  exif.gps = GpsFields(exif.order);
  const std::vector<std::uint8_t> jpeg = EncodeTestJpeg(640, 480, GradientPixel);
  ASSERT_TRUE(WriteBytes(
      card + "/IMG_0001.JPG",
      WithHeadSegments(jpeg, {JpegSegment(0xE1, SegmentPayload(std::string("Exif\0\0", 6),
                                                               MakeExifBlock(exif)))})));
  // The same picture is converted twice, without and with --keep-location, into separate folders.
  // The make and the date must survive both times, and the GPS group only the second time.
  for (const bool keepLocation : {false, true}) {
    const std::string folder = root / (keepLocation ? "kept" : "left");
    fs::create_directories(folder);
    std::vector<std::string> args = With(Folders(folder), {"-r", "320x240"});
    if (keepLocation) args.push_back("--keep-location");
    const ProcessResult result = Run(args);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err.find("kob:"), std::string::npos) << result.err;
    const std::vector<std::string> names = FolderNames(folder);
    // With no -p and no profile the name comes from the default pattern: the date taken as
    // 24-05-01, then the number 001.
    ASSERT_EQ(names, std::vector<std::string>{"24-05-01-001.jpg"});
    ExiftoolReading read = ReadWithExiftool(folder + "/" + names[0]);
    EXPECT_EQ(read.tags["IFD0:Make"], "KOB Phone");
    EXPECT_EQ(read.tags["ExifIFD:DateTimeOriginal"], "2024:05:01 13:05:09");
    EXPECT_EQ(read.HasGroup("GPS"), keepLocation);
    for (const std::string& warning : read.warnings) {
      // The source has only what this test needs; what KOB writes must add nothing wrong.
      EXPECT_EQ(warning.rfind("Missing required JPEG", 0), 0u) << warning;
    }
  }
}

// A card of today with no profile: no picture is refused for its size; by default each is copied
// as it is, and a size reduces each to its frame, the phone's portrait by its height.
TEST_F(KobBatchTest, ACardOfTodayConvertsWithNoProfile) {
  const TodaysPictures pictures = WriteTodaysPictures(card);
  using Sizes = std::vector<std::pair<int, int>>;
  // The 6000 x 4000 picture fits an 800 x 600 frame as 800 x 533, since 800 * 4000 / 6000 is
  // 533.3. In 2560 x 1920 the height is 1706.7, rounded to 1707. The phone's 4032 x 3024 is
  // upright at 3024 x 4032, so its frame is turned too and it becomes 600 x 800 or 1920 x 2560.
  const struct {
    std::vector<std::string> args;
    Sizes sizes;  // of the camera's picture and of the phone's, upright
  } cases[] = {
      {{}, {{6000, 4000}, {4032, 3024}}},  // copies: the phone's still stored sideways
      {{"-r", "800x600"}, {{800, 533}, {600, 800}}},
      {{"-r", "2560x1920", "-q", "90"}, {{2560, 1707}, {1920, 2560}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no options" : c.args[1]);
    // Emptied for each case, so that the two files are named 001.jpg and 002.jpg again.
    fs::remove_all(out);
    const ProcessResult result = Run(With(Folders(out), With({"-p", "###"}, c.args)));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    ASSERT_EQ(FolderNames(out), (std::vector<std::string>{"001.jpg", "002.jpg"}));
    Sizes sizes;
    std::vector<std::vector<std::uint8_t>> written;
    for (const char* name : {"001.jpg", "002.jpg"}) {
      const std::optional<DecodedJpeg> decoded = DecodeForTest(out + "/" + name);
      ASSERT_TRUE(decoded) << name;
      sizes.emplace_back(decoded->width, decoded->height);
      written.push_back(ReadBytes(out + "/" + name));
    }
    // Both lists are sorted because the test does not depend on which of the two pictures comes
    // first on the card.
    std::sort(sizes.begin(), sizes.end());
    Sizes expected = c.sizes;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sizes, expected);
    if (c.args.empty()) {
      const std::vector<std::uint8_t> camera = ReadBytes(pictures.camera);
      const std::vector<std::uint8_t> phone = ReadBytes(pictures.phone);
      // Either order is accepted, but each source must be matched by a different output, byte for
      // byte.
      EXPECT_TRUE((written[0] == camera && written[1] == phone) ||
                  (written[0] == phone && written[1] == camera))
          << "not byte copies";
    }
  }
}

// --max-pixels raises the capacity for one run: a picture too large for the profile's converts.
TEST_F(KobBatchTest, MaxPixelsRaisesTheCapacityForOneRun) {
  PlaceCorpus("valid_1025x768.jpg", "a.jpg");
  // 786432 is 1024 x 768, and the picture has 1025 x 768 = 787200 pixels. The refusal names that
  // number, and the second run gives exactly it, which must be just enough.
  WriteProfile(home + "/.config/kob.ini", "[Options]\nMaxPixel=786432\n");
  const ProcessResult refused = Run(With(Folders(out), {"-q", "75"}));
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_TRUE(Contains(refused.err, "--max-pixels 787200")) << refused.err;
  const ProcessResult raised = Run(With(Folders(out), {"-q", "75", "--max-pixels", "787200"}));
  EXPECT_EQ(raised.exitStatus, 0) << raised.err;
  // A single file after both runs: the refused one wrote nothing.
  EXPECT_EQ(FolderNames(out).size(), 1u);
}

// --- faults of the card and the disk -----------------------------------------------------------

// Root writes into a folder of mode 0555, so the dry run must try the folder, not its mode.
TEST_F(KobBatchTest, ADryRunIntoAFolderThatCannotBeWrittenEndsAsTheRunDoes) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  PlaceCorpus("valid_greyscale.jpg", "b.jpg");
  fs::create_directories(out);
  // Locks the folder until Release. Where that has no effect, the runs would simply succeed, so
  // the test is skipped.
  UnwritablePath locked(out);
  if (!locked.active()) GTEST_SKIP() << "this file system has no immutable attribute";
  const std::vector<std::string> args = With(Folders(out), {"-p", "###"});
  const ProcessResult real = Run(args);
  const ProcessResult dry = Run(With(args, {"--dry-run"}));
  // Both runs must name both pictures with the same reason. Unlike a full disk, this fault does
  // not end the run at the first picture.
  for (const ProcessResult* result : {&real, &dry}) {
    EXPECT_EQ(result->exitStatus, 1) << result->err;
    EXPECT_EQ(result->out, "");
    for (const char* name : {"/001.jpg", "/002.jpg"}) {
      EXPECT_TRUE(Contains(result->err, "J６iファイル【" + out + name + "】を作成できませんでした\n"
                                        "kob-batch: cannot write " + out + name + ": " +
                                        UnwritableReason() + "\n"))
          << result->err;
    }
  }
  EXPECT_TRUE(Contains(dry.err, "kob-batch: 2 of 2 pictures would not be written")) << dry.err;

  // A folder the run would have to make inside it: the run's message and status, nothing made.
  const ProcessResult inside = Run({"-i", card, "-o", out + "/new", "--dry-run"});
  EXPECT_EQ(inside.exitStatus, 2);
  EXPECT_TRUE(Contains(inside.err, "親フォルダがないため、このフォルダを作成できません")) << inside.err;
  EXPECT_TRUE(Contains(inside.err, "(" + UnwritableReason() + ")")) << inside.err;
  EXPECT_EQ(inside.out, "");
  // The lock is lifted before the last check, which finds that neither run left a file or a folder
  // inside.
  locked.Release();
  EXPECT_TRUE(FolderNames(out).empty());
}

// An output folder whose name a file holds, or that would go inside a file: the dry run refuses
// it with the run's message and status, and the file stays as it was.
TEST_F(KobBatchTest, ADryRunOntoAFileEndsAsTheRunDoes) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  const std::string file = root / "file";
  ASSERT_TRUE(WriteBytes(file, {'x'}));
  const std::string dangling = root / "dangling";
  // A link to a path that does not exist: making a folder there fails with "File exists", although
  // looking through the link finds nothing.
  fs::create_symlink(root / "nothing", dangling);
  // Each output is paired with the error the system gives for it: a name already held by a file or
  // a link is EEXIST, and a path that goes through a file is ENOTDIR.
  for (const auto& [output, cause] :
       {std::pair{file, EEXIST}, {file + "/new", ENOTDIR}, {dangling, EEXIST}}) {
    const std::vector<std::string> args = {"-i", card, "-o", output};
    // The dry run and the real run go through the same checks, and the whole of standard error is
    // compared, so the two cannot differ in a word.
    for (const ProcessResult& result : {Run(With(args, {"--dry-run"})), Run(args)}) {
      EXPECT_EQ(result.exitStatus, 2) << output << "\n" << result.err;
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "親フォルダがないため、このフォルダを作成できません\n"
                            "kob-batch: the output folder cannot be created: " +
                                output + " (" + std::strerror(cause) + ")\n");
    }
  }
  EXPECT_EQ(ReadBytes(file), std::vector<std::uint8_t>{'x'});
  // The run must not make a folder at the place the link points to.
  EXPECT_FALSE(fs::exists(root / "nothing"));
}

// A disk without room still gives an empty file: the dry run finds it full by writing into it.
TEST_F(KobBatchTest, ADryRunOntoAFullDiskEndsAsTheRunDoes) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  const SmallDisk disk(out);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
  // Fills the small disk with one file. Its name has to be the only one left at the end.
  const int filler = open((out + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(filler, 0);
  const std::vector<char> block(4096, 'f');
  // Writes blocks until one fails, which leaves no room for a picture, though a new empty file can
  // still be made.
  while (write(filler, block.data(), block.size()) > 0) {
  }
  close(filler);
  const std::vector<std::string> args = With(Folders(out), {"-p", "###"});
  for (const ProcessResult& result : {Run(With(args, {"--dry-run"})), Run(args)}) {
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(Contains(result.err, "kob-batch: cannot write " + out + "/001.jpg: " +
                                         std::strerror(ENOSPC) + "\n"))
        << result.err;
  }
  // The file with which the dry run tried the disk must be gone again, as must the real run's
  // unfinished one.
  EXPECT_EQ(FolderNames(out), std::vector<std::string>{"filler"});
}

struct GoneCase {
  const char* name;
  const char* jobs;
  bool output;  // the output's card is taken out, not the input's
};

void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }

class FolderGoneTest : public KobBatchTest, public ::testing::WithParamInterface<GoneCase> {};

// A card taken out during the run, the input's or the output's: one message, as the window shows,
// instead of one for every picture left; the pictures under way finish and none is started after.
TEST_P(FolderGoneTest, EndsTheRunAfterThePictureThatFoundItGone) {
  const GoneCase& c = GetParam();
  const std::string photo = std::string(KOB_TEST_DATA) + "/photos/photo-1024x768.jpg";
  constexpr int kPictures = 40;
  for (int i = 0; i < kPictures; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/P%02d.JPG", i);
    ASSERT_TRUE(WriteBytes(card + name, ReadBytes(photo)));
  }
  // Taken away at once, as a card is: a folder emptied file by file is another fault.
  const std::string taken = c.output ? out : card;
  // The folder is renamed and not deleted, so it disappears from its path in one step while the
  // files already written stay countable.
  const std::string elsewhere = root / "elsewhere";
  const ProcessResult result = RunProcessActing(
      KOB_BATCH_EXE,
      With(Folders(out), {"-p", "###", "-g", "1.2,1,1", "-r", "320x240", "-j", c.jobs}), home, 1,
      [&](int) { fs::rename(taken, elsewhere); });
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  const int written = static_cast<int>(Lines(result.out).size());
  // At least one picture must be left unconverted besides the one that failed, or the message
  // about the rest would not be put to the test.
  EXPECT_LT(written, kPictures - 1);
  // When the output was taken away, the finished files are counted in its new place. They must be
  // as many as the printed lines.
  EXPECT_EQ(static_cast<int>(FolderNames(c.output ? elsewhere : out).size()), written);
  // The run must not make the folder again at the old path, where the files would land on whatever
  // is now below the mount point.
  EXPECT_FALSE(fs::exists(taken));
  EXPECT_EQ(CountOf(result.err, c.output ? "を作成できませんでした" : "を読み込めませんでした"), 1)
      << result.err;
  EXPECT_EQ(CountOf(result.err, "kob-batch: not written: " + card + "/P"), 1) << result.err;
  // The picture that found the folder gone is counted apart from those left over: with 3 written,
  // the message must say 36 of 40, and the summary below still says 1 of 40.
  EXPECT_TRUE(Contains(result.err, "kob-batch: the " +
                                       (c.output ? "output folder " : std::string("input folder ")) +
                                       taken + " is gone; " +
                                       std::to_string(kPictures - written - 1) + " of " +
                                       std::to_string(kPictures) +
                                       " pictures were not converted\n"))
      << result.err;
  EXPECT_TRUE(Contains(result.err, "kob-batch: 1 of 40 pictures were not written")) << result.err;
}

// The messages must be the same with three threads, where several pictures are under way when the
// folder goes.
INSTANTIATE_TEST_SUITE_P(Cards, FolderGoneTest,
                         ::testing::Values(GoneCase{"InputOneThread", "1", false},
                                           GoneCase{"InputThreeThreads", "3", false},
                                           GoneCase{"OutputOneThread", "1", true},
                                           GoneCase{"OutputThreeThreads", "3", true}),
                         CaseName<GoneCase>);

// A picture removed while the run goes on (by another program, a file manager): the window's
// message, then the system's reason, and the run goes on with the others; a JPEG or a HEIC.
TEST_F(KobBatchTest, APictureThatVanishedDuringTheRunIsToldWithTheSystemsReason) {
  const std::vector<std::uint8_t> photo =
      ReadBytes(std::string(KOB_TEST_DATA) + "/photos/photo-1024x768.jpg");
  const std::vector<std::uint8_t> heic = test::EncodeTestHeif(320, 240, GradientPixel);
  ASSERT_FALSE(heic.empty());
  // 29 pictures stay on the card for both cases, and the thirtieth is written anew for each. Its
  // name sorts last, so with one thread it has not been read yet when it is removed.
  constexpr int kPictures = 30;
  for (int i = 0; i < kPictures - 1; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/P%02d.JPG", i);
    ASSERT_TRUE(WriteBytes(card + name, photo));
  }
  const struct {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    const char* message;  // the window's, before the name
    const char* output;
  } cases[] = {{"P29.JPG", photo, "JPEGファイル【", "out-jpeg"},
               {"P29.HEIC", heic, "画像ファイル【", "out-heic"}};
  // The first case removes its own picture during the run, so the second starts with the same 29
  // pictures and its HEIC file as the thirtieth.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string vanished = card + "/" + c.name;
    ASSERT_TRUE(WriteBytes(vanished, c.bytes));
    const ProcessResult result = RunProcessActing(
        KOB_BATCH_EXE,
        With(Folders(root / c.output), {"-p", "###", "-g", "1.2,1,1", "-j", "1"}), home, 1,
        [&](int) { fs::remove(vanished); });
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, c.message + vanished + "】を読み込めませんでした\n" +
                                         "kob-batch: cannot read " + vanished + ": " +
                                         std::strerror(ENOENT) + "\n"))
        << result.err;
    // The run goes on after the failure: a single missing picture is not taken for a card that is
    // gone.
    EXPECT_EQ(static_cast<int>(Lines(result.out).size()), kPictures - 1);
  }
}

TEST_F(KobBatchTest, AStoredPrefixWithASlashIsAUsageErrorThatNamesTheKey) {
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  const std::string profile = home + "/.config/kob.ini";
  WriteProfile(profile, "[Folder]\nPrefix=../trip\n");
  for (const std::vector<std::string>& more :
       {std::vector<std::string>{}, std::vector<std::string>{"--dry-run"}}) {
    const ProcessResult result = Run(With(Folders(out), more));
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(Contains(result.err, "kob-batch: Prefix=../trip under [Folder] in the profile " +
                                         profile + " cannot contain '/'"))
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(out));
    // The prefix would lead out of the output folder into the root beside it, so the root is
    // checked for a stray file as well.
    EXPECT_EQ(FolderNames(root.str()), (std::vector<std::string>{"card", "home"}));
  }
  // --pattern replaces the stored prefix for the run: there is nothing to refuse.
  const ProcessResult given = Run(With(Folders(out), {"-p", "trip"}));
  EXPECT_EQ(given.exitStatus, 0) << given.err;
  EXPECT_EQ(FolderNames(out), std::vector<std::string>{"trip001.jpg"});
}

TEST_F(KobBatchTest, ANameWithControlCharactersIsShownEscapedOnOneLine) {
  // The names cover a newline, a tab, a control byte, a backslash, a carriage return with a
  // terminal's colour sequence, a C1 control and bytes that are no UTF-8. One of the files is
  // damaged, so a name also passes through the error messages.
  PlaceCorpus("valid_baseline_420_640x480.jpg", "a\nb.jpg");
  PlaceCorpus("valid_greyscale.jpg", "b\tc\x01\\.jpg");
  PlaceCorpus("random_bytes.jpg", "c\r\x1b[31m.jpg");
  PlaceCorpus("valid_1x1.jpg", "d\xC2\x85\xC3\xA9.jpg");  // U+0085 (a C1 control), then é
  // A Latin-1 name of an old camera, a UTF-16 surrogate, a character cut short: no UTF-8.
  PlaceCorpus("valid_greyscale.jpg", "e\xE9t\xE9\xED\xA0\x80\xE6\x97.jpg");
  const ProcessResult result = Run(With(Folders(out), {"-p", "###"}));
  EXPECT_EQ(result.exitStatus, 1);
  // The backslash itself is doubled, so an escaped name cannot be confused with one that contains
  // a backslash and an "n". The valid letter é stays as it is, while the control character before
  // it is written byte by byte.
  EXPECT_EQ(Lines(result.out),
            (std::vector<std::string>{card + "/a\\nb.jpg -> " + out + "/001.jpg",
                                      card + "/b\\tc\\x01\\\\.jpg -> " + out + "/002.jpg",
                                      card + "/d\\xC2\\x85\xC3\xA9.jpg -> " + out + "/003.jpg",
                                      card + "/e\\xE9t\\xE9\\xED\\xA0\\x80\\xE6\\x97.jpg -> " +
                                          out + "/004.jpg"}));
  const std::string damaged = card + "/c\\r\\x1B[31m.jpg";
  EXPECT_TRUE(Contains(result.err, "JPEGファイル【" + damaged + "】を読み込めませんでした\n"))
      << result.err;
  EXPECT_TRUE(Contains(result.err, "kob-batch: not written: " + damaged + "\n")) << result.err;
  for (const std::string* text : {&result.out, &result.err}) {
    EXPECT_TRUE(std::none_of(text->begin(), text->end(), [](char c) {
      // The cast is needed where char is signed: the bytes of é and of the Japanese messages would
      // be negative there and count as less than 0x20.
      return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F;
    })) << *text;
  }
  EXPECT_EQ(FolderNames(out),
            (std::vector<std::string>{"001.jpg", "002.jpg", "003.jpg", "004.jpg"}));
}

TEST_F(KobBatchTest, ALinkNamedJpgThatLeadsToNoFileIsReported) {
  const std::string a = PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  // The link has a picture's name but no target. It must be reported and left out, and the names
  // go on without a gap for it.
  fs::create_symlink(root / "taken-away.jpg", card + "/b.jpg");
  fs::create_symlink(a, card + "/c.jpg");  // a link to a picture is a picture
  const std::string report =
      "kob-batch: left out, a link that leads to no file: " + card + "/b.jpg (" +
      std::strerror(ENOENT) + ")\n";
  // The dry run first: it leaves the names free for the run.
  for (const std::vector<std::string>& more :
       {std::vector<std::string>{"--dry-run"}, std::vector<std::string>{}}) {
    const ProcessResult result = Run(With(Folders(out), With({"-p", "###"}, more)));
    // A dead link makes the status 1 although both pictures convert, in the dry run as in the real
    // one.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{a + " -> " + out + "/001.jpg",
                                        card + "/c.jpg -> " + out + "/002.jpg"}));
    EXPECT_TRUE(Contains(result.err, report)) << result.err;
  }
  // The window's list leaves the link out, as before, and says nothing.
  RecordingWindowSystem window;
  SourceList list;
  LinuxFileSystem files;
  ScanPictures(list, card, files, window);
  // The same card seen through the window's scan: a.jpg and the working link c.jpg are listed, and
  // no message is shown for the dead one.
  EXPECT_EQ(window.pictureLines.size(), 2u);
  EXPECT_TRUE(window.messages.empty());
}

struct FailedWriteCase {
  const char* name;
  std::vector<std::string> settings;  // a byte copy, or a picture encoded anew
  int cause;                          // errno
};

void PrintTo(const FailedWriteCase& c, std::ostream* out) { *out << c.name; }

// Runs the same failing write in two ways, chosen by the cause: ENOSPC relies on the small disk
// the test has mounted on the output folder, and EFBIG on a limit set by a shell around the
// program.
class FailedWriteTest : public KobBatchTest,
                        public ::testing::WithParamInterface<FailedWriteCase> {
 protected:
  // kob-batch with the output on a disk of 64 KB, or with files limited to 4 KB.
  ProcessResult RunInto(const std::string& output) const {
    const std::vector<std::string> args = With(Folders(output), With({"-p", "###"},
                                                                     GetParam().settings));
    // The disk is already in place, so the program runs directly. For EFBIG the shell sets a limit
    // of 8 blocks of 512 bytes, which is the 4 KB, and then replaces itself with the program.
    if (GetParam().cause == ENOSPC) return Run(args);
    // An ignored SIGXFSZ stays ignored through exec: the write fails with EFBIG instead.
    return RunProcess("/bin/sh",
                      With({"-c", "trap '' XFSZ && ulimit -f 8 && exec \"$0\" \"$@\"",
                            KOB_BATCH_EXE},
                           args),
                      home);
  }
};

TEST_P(FailedWriteTest, NamesTheSystemsReasonAfterTheMessage) {
  const std::string photo = std::string(KOB_TEST_DATA) + "/photos/photo-1024x768.jpg";
  const std::string source = card + "/a.jpg";
  ASSERT_TRUE(WriteBytes(source, ReadBytes(photo)));  // 208 KB, and more encoded at quality 95
  // Declared outside the if, so that the disk stays mounted until the end of the test and the last
  // check still looks into it.
  std::optional<SmallDisk> disk;
  if (GetParam().cause == ENOSPC) {
    disk.emplace(out);
    if (!disk->mounted()) GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
  }
  const ProcessResult result = RunInto(out);
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_EQ(result.out, "");
  // The three lines must stand together and in this order: the window's message, the system's
  // reason, and the picture that was not written.
  EXPECT_TRUE(Contains(result.err, "J６iファイル【" + out + "/001.jpg】を作成できませんでした\n"
                                   "kob-batch: cannot write " + out + "/001.jpg: " +
                                   std::strerror(GetParam().cause) + "\n"
                                   "kob-batch: not written: " + source + "\n"))
      << result.err;
  // The part written before the failure must not stay behind, neither under the final name nor
  // under a temporary one.
  EXPECT_TRUE(FolderNames(out).empty());
}

// A byte copy and a new encoding are both tried against both limits, since the size of the data
// and the way it is produced differ.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailedWriteTest,
    ::testing::Values(FailedWriteCase{"CopyOntoAFullDisk", {}, ENOSPC},
                      FailedWriteCase{"EncodeOntoAFullDisk", {"-q", "95"}, ENOSPC},
                      FailedWriteCase{"CopyPastTheFileSizeLimit", {}, EFBIG},
                      FailedWriteCase{"EncodePastTheFileSizeLimit", {"-q", "95"}, EFBIG}),
    CaseName<FailedWriteCase>);

// A full disk or a folder become read-only: every later picture would fail the same way, so the
// run ends after the first one's message, whatever the number of threads, and says how many
// pictures were not converted.
TEST_F(KobBatchTest, AFullDiskOrAReadOnlyFolderEndsTheRunAfterOneMessage) {
  const std::string photo = std::string(KOB_TEST_DATA) + "/photos/photo-1024x768.jpg";
  constexpr int kPictures = 6;
  for (int i = 0; i < kPictures; ++i) {
    ASSERT_TRUE(WriteBytes(card + "/P" + std::to_string(i) + ".JPG", ReadBytes(photo)));
  }
  for (const int cause : {ENOSPC, EROFS}) {
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(std::string(std::strerror(cause)) + ", --jobs " + jobs);
      const std::string output = root / ("out-" + std::to_string(cause) + "-" + jobs);
      fs::create_directories(output);
      // Both are declared inside the loop, so a mount ends with its round and the next round sets
      // up its own folder.
      std::optional<SmallDisk> disk;
      std::optional<ReadOnlyMount> readOnly;
      if (cause == ENOSPC) {
        disk.emplace(output);
        if (!disk->mounted()) GTEST_SKIP() << "mounting a tmpfs needs root (CAP_SYS_ADMIN)";
      } else {
        readOnly.emplace(output);
        if (!readOnly->mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
      }
      // No conversion is asked for, so the pictures would be plain copies and the writing is what
      // fails.
      const ProcessResult result = Run(With(Folders(output), {"-p", "###", "-j", jobs}));
      EXPECT_EQ(result.exitStatus, 1) << result.err;
      EXPECT_EQ(CountOf(result.err, "を作成できませんでした"), 1) << result.err;
      EXPECT_EQ(CountOf(result.err, "kob-batch: cannot write "), 1) << result.err;
      // The first picture has its own message and is not counted among the rest, so 5 of 6 were
      // not converted.
      EXPECT_TRUE(Contains(result.err, "kob-batch: the output folder " + output +
                                           " takes no more files (" + std::strerror(cause) +
                                           "); " + std::to_string(kPictures - 1) + " of " +
                                           std::to_string(kPictures) +
                                           " pictures were not converted\n"))
          << result.err;
      EXPECT_TRUE(FolderNames(output).empty());
    }
  }
}

// The decoder filled what the data did not hold with grey: the file is still written, as the
// window writes it, but never reported as a clean success.
TEST_F(KobBatchTest, APictureDecodedFromDamagedDataIsWrittenAndReportedWithStatus1) {
  const std::string good = PlaceCorpus("valid_baseline_420_640x480.jpg", "a.jpg");
  const std::string cut = PlaceCorpus("trunc_half.jpg", "b.jpg");
  struct Case {
    std::vector<std::string> more;
    std::string notice;
    std::string summary;
  };
  // The dry run first: it leaves the names free for the run.
  const Case cases[] = {
      {{"-n"}, "kob-batch: would be written from damaged data: ",
       "kob-batch: 1 of 2 pictures would be written from damaged data\n"},
      {{}, "kob-batch: written from damaged data: ",
       "kob-batch: 1 of 2 pictures were written from damaged data\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult result = Run(With(Folders(out), With({"-p", "###", "-q", "75"}, c.more)));
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(Lines(result.out), (std::vector<std::string>{good + " -> " + out + "/001.jpg",
                                                           cut + " -> " + out + "/002.jpg"}));
    EXPECT_TRUE(Contains(result.err, c.notice + cut + "\n")) << result.err;
    // The colon and space after the words occur in the notice for a picture and not in the
    // summary, so this counts the notices alone: the good picture has none.
    EXPECT_EQ(CountOf(result.err, "damaged data: "), 1) << result.err;
    EXPECT_TRUE(Contains(result.err, c.summary)) << result.err;
    // A picture decoded from damaged data counts as written, and must not be reported as a failed
    // one too.
    EXPECT_FALSE(Contains(result.err, "not written")) << result.err;
  }
  const std::optional<DecodedJpeg> written = DecodeForTest(out + "/002.jpg");
  ASSERT_TRUE(written);
  // The file has the full width of its source although half the data was missing, so the picture
  // was completed and not cut down.
  EXPECT_EQ(written->width, DecodeForTest(cut)->width);
}

}  // namespace
}  // namespace kob::test
