// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/jpeg_reader.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using test::PixelAt;
using test::Rgb;

// Reads JPEG files into a PictureBuffer and compares the pixels with a decode made by the test
// helpers. Most tests share a fixture with a temporary folder, a recording window and a buffer of
// the default capacity; many first place a small picture in the buffer, to see whether a failed
// read leaves it alone. The corpus table runs each listed file in full and fast mode, and checks
// the result, the messages, the pointer changes and the count of open files. The last tests cover
// the buffer itself: its header arithmetic, refused allocations and moving.
constexpr std::int32_t kDefaultCapacity = 786432;  // 1024 x 768 pixels
const std::string kCorpus = std::string(KOB_TEST_DATA) + "/corpus/";

// The whole message is compared, path included, so a change in the reader's wording has to be made
// here as well.
std::string ReadMessage(const std::string& path) {
  return "JPEGファイル【" + path + "】を読み込めませんでした";
}

// Copies the used part of the pixel area, three bytes a pixel with no row padding: 640 x 480 gives
// 921600 bytes. Capacity beyond the picture is left out.
std::vector<std::uint8_t> Bytes(const PictureBuffer& picture) {
  const std::size_t size = static_cast<std::size_t>(picture.width()) * picture.height() * 3;
  return {picture.pixels(), picture.pixels() + size};
}

// The largest difference of any channel between the picture and a plain libjpeg decode.
int LargestDifference(const PictureBuffer& picture, const test::DecodedJpeg& reference) {
  // The loops follow the reference's size, so a picture of another size is not reported here; the
  // tests compare width and height themselves.
  int largest = 0;
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      const Rgb a = PixelAt(picture, x, y);
      const Rgb b = reference.At(x, y);
      largest = std::max({largest, std::abs(a.red - b.red), std::abs(a.green - b.green),
                          std::abs(a.blue - b.blue)});
    }
  }
  return largest;
}

// The mean difference of all channels: the fast decode may move a sharp colour edge by a lot
// while the picture as a whole stays the same.
double MeanDifference(const PictureBuffer& picture, const test::DecodedJpeg& reference) {
  double total = 0;
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      const Rgb a = PixelAt(picture, x, y);
      const Rgb b = reference.At(x, y);
      total += std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
    }
  }
  // Averages over three channels a pixel. If one channel were off by 12 everywhere and the others
  // exact, the result would be 4.0, the limit the tests use.
  return total / (3.0 * reference.width * reference.height);
}

// GoogleTest makes a new fixture object for each test, so files, messages, pointer history and
// pixels do not carry over from one test to the next. Within a test they do, which is why loops
// over several files must allow for what an earlier pass left.
class JpegReaderTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can rely on an allocated
  // buffer.
  void SetUp() override { ASSERT_TRUE(picture.Allocate(kDefaultCapacity)); }

  // A small known picture in the buffer, as a previous read leaves it.
  void HoldPreviousPicture() {
    test::FillPicture(picture, 40, 30, test::GradientPixel);
    // Header and pixels are copied out, because the read under test works on the same buffer and
    // could change both.
    previousHeader = picture.header;
    previousPixels = Bytes(picture);
  }

  // Needs HoldPreviousPicture first, since it expects that picture's 40 x 30 size. Comparing the
  // pixels too catches a read that restores the header after writing over the rows.
  void ExpectPreviousPictureKept() const {
    EXPECT_EQ(picture.width(), 40);
    EXPECT_EQ(picture.height(), 30);
    EXPECT_EQ(picture.header.biSizeImage, previousHeader.biSizeImage);
    EXPECT_EQ(Bytes(picture), previousPixels);
  }

  std::string MakeJpeg(const std::string& name, int width, int height,
                       const test::TestJpegOptions& options = {}) {
    // EXPECT rather than ASSERT, as a fatal assertion can only stand in a function returning void.
    // After a failed write the path is still returned.
    const std::string path = folder / name;
    EXPECT_TRUE(test::WriteTestJpeg(path, width, height, test::GradientPixel, options));
    return path;
  }

  test::TempFolder folder;
  test::RecordingWindowSystem window;
  PictureBuffer picture;
  BitmapInfoHeader previousHeader{};
  std::vector<std::uint8_t> previousPixels;
};

TEST_F(JpegReaderTest, StoresRowsBottomUpWithoutPaddingInBlueGreenRed) {
  // Rows are stored bottom-up, so the top row is the last in memory: 479 rows of 1920 bytes put it
  // at 919680, and 479 rows of 1923 bytes at 921117. Rows padded to 1924 bytes would move the
  // second offset and enlarge sizeImage.
  struct Case {
    int width;
    int height;
    std::uint32_t sizeImage;
    std::size_t topLeftByte;
  };
  // 641 x 480: rows 1923 bytes apart, not padded to 1924.
  for (const Case c : {Case{640, 480, 921600, 919680}, Case{641, 480, 923040, 921117}}) {
    SCOPED_TRACE(c.width);
    const std::string path =
        MakeJpeg("layout.jpg", c.width, c.height, {.quality = 95, .fullChroma = true});
    ASSERT_EQ(ReadJpegFile(path, picture, false, window), JpegReadResult::Loaded);
    EXPECT_EQ(picture.header.biWidth, c.width);
    EXPECT_EQ(picture.header.biHeight, c.height);
    EXPECT_EQ(picture.header.biBitCount, 24);
    EXPECT_EQ(picture.header.biSizeImage, c.sizeImage);
    const auto reference = test::DecodeForTest(path);
    ASSERT_TRUE(reference);
    // The top-left pixel, blue first, and the bottom-left at byte 0.
    const Rgb topLeft = reference->At(0, 0);
    const std::uint8_t* top = picture.pixels() + c.topLeftByte;
    EXPECT_EQ((Rgb{top[2], top[1], top[0]}), topLeft);
    const Rgb bottomLeft = reference->At(0, c.height - 1);
    EXPECT_EQ((Rgb{picture.pixels()[2], picture.pixels()[1], picture.pixels()[0]}), bottomLeft);
    // The full-quality decode is libjpeg's own, byte for byte.
    EXPECT_EQ(LargestDifference(picture, *reference), 0);
    EXPECT_TRUE(window.messages.empty());
  }
}

TEST_F(JpegReaderTest, FastModeIsLibjpegsFastDecodeOfTheSameSize) {
  const std::string path = MakeJpeg("fast.jpg", 320, 240);  // 4:2:0, where upsampling shows
  // Both references come from the same file, so the only difference between them is the decode
  // setting.
  const auto full = test::DecodeForTest(path, false);
  const auto fast = test::DecodeForTest(path, true);
  ASSERT_TRUE(full && fast);
  ASSERT_EQ(ReadJpegFile(path, picture, true, window), JpegReadResult::Loaded);
  EXPECT_EQ(picture.width(), 320);
  EXPECT_EQ(picture.height(), 240);
  EXPECT_EQ(LargestDifference(picture, *fast), 0);
  // Without a difference between the two decodes, the exact match with the fast one would prove
  // nothing.
  EXPECT_GT(LargestDifference(picture, *full), 0) << "the fast settings were not applied";
  // Plain upsampling moves the gradient's sharp colour edges most; elsewhere it barely differs.
  EXPECT_LT(MeanDifference(picture, *full), 4.0);
}

TEST_F(JpegReaderTest, CapacityEdgeStoresExactlyTheCapacityAndKeepsThePreviousPictureAbove) {
  // 1024 x 768 is 786432 pixels, exactly the capacity; the 1025 x 768 file below needs 787200 and
  // has to be refused.
  ASSERT_EQ(ReadJpegFile(kCorpus + "valid_1024x768.jpg", picture, false, window),
            JpegReadResult::Loaded);
  EXPECT_EQ(picture.width(), 1024);
  EXPECT_EQ(picture.height(), 768);
  // The first read has filled the buffer, so a known picture goes in before the refused one.
  HoldPreviousPicture();
  EXPECT_EQ(ReadJpegFile(kCorpus + "valid_1025x768.jpg", picture, false, window),
            JpegReadResult::TooLarge);
  ExpectPreviousPictureKept();
  EXPECT_TRUE(window.messages.empty()) << "the caller decides what a refused size means";
}

// A buffer that was never allocated has capacity 0, so even a picture of one pixel is too large
// for it.
TEST_F(JpegReaderTest, AnUnallocatedBufferTakesNoPicture) {
  PictureBuffer empty;
  EXPECT_EQ(ReadJpegFile(kCorpus + "valid_1x1.jpg", empty, false, window),
            JpegReadResult::TooLarge);
  EXPECT_EQ(empty.width(), 0);
}

TEST_F(JpegReaderTest, MissingFileShowsTheReadMessageUnderTheWaitPointer) {
  HoldPreviousPicture();
  const std::string path = folder / "gone.jpg";
  std::vector<PointerShape> pointerDuringMessage;
  // Notes the pointer at the moment the message appears. The history alone would not show whether
  // the arrow came back before or after the message.
  window.onMessage = [&](const std::string&) { pointerDuringMessage.push_back(window.pointer); };
  EXPECT_EQ(ReadJpegFile(path, picture, true, window), JpegReadResult::OpenFailed);
  EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(path)});
  EXPECT_EQ(pointerDuringMessage, std::vector<PointerShape>{PointerShape::Wait});
  EXPECT_EQ(window.pointerHistory, (std::vector<PointerShape>{PointerShape::Wait, PointerShape::Arrow}));
  ExpectPreviousPictureKept();
}

TEST_F(JpegReaderTest, AFolderPipeOrMissingFileCannotBeOpenedAndTheReasonIsGiven) {
  // A pipe would never end: reading it must not wait for a writer.
  const std::string pipe = folder / "pipe.jpg";
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here; a
  // reader that waited would hang the test.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string subfolder = folder / "folder.jpg";
  ASSERT_EQ(mkdir(subfolder.c_str(), 0700), 0);
  HoldPreviousPicture();
  // The system's reason comes back with the result, for the callers that say it.
  const struct {
    std::string path;
    int reason;
  } cases[] = {{pipe, 0}, {subfolder, EISDIR}, {folder / "gone.jpg", ENOENT}};
  for (const auto& c : cases) {
    // One window serves all three cases, so the messages of the case before must go.
    window.messages.clear();
    JpegReadInfo info;
    // The -1 is none of the expected reasons. For the pipe, where 0 is expected, it shows that the
    // reader set the field and did not just leave it untouched.
    info.openError = -1;
    EXPECT_EQ(ReadJpegFile(c.path, picture, JpegReadOptions{}, window, &info),
              JpegReadResult::OpenFailed)
        << c.path;
    EXPECT_EQ(info.openError, c.reason) << c.path;
    EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(c.path)});
    ExpectPreviousPictureKept();
  }
}

TEST_F(JpegReaderTest, GreyscaleIsStoredAsThreeEqualChannels) {
  const std::string path = MakeJpeg("grey.jpg", 64, 48, {.greyscale = true});
  ASSERT_EQ(ReadJpegFile(path, picture, false, window), JpegReadResult::Loaded);
  ASSERT_EQ(picture.width(), 64);
  const std::uint8_t* p = picture.pixels();
  // With no padding between rows, one pointer can walk all 3072 pixels in memory order. The
  // assertions are fatal, so a wrong decode stops at the first bad pixel.
  for (int i = 0; i < 64 * 48; ++i, p += 3) {
    ASSERT_EQ(p[0], p[1]) << "pixel " << i;
    ASSERT_EQ(p[1], p[2]) << "pixel " << i;
  }
}

TEST_F(JpegReaderTest, CmykInksOfEitherConventionGiveTheirColours) {
  const Rgb colour{200, 90, 30};
  // The same flat colour is written under both conventions and must come back the same. Reading
  // inverted inks as plain ones, or the reverse, would miss by far more than the 2 steps allowed
  // for lossy compression. As the picture is flat, one pixel is enough.
  for (const bool adobe : {true, false}) {
    SCOPED_TRACE(adobe ? "Adobe, inverted inks" : "no Adobe marker, plain inks");
    const std::string path = folder / (adobe ? "adobe.jpg" : "plain.jpg");
    ASSERT_TRUE(test::WriteTestJpeg(path, 24, 16, [&](int, int) { return colour; },
                                    {.quality = 95, .cmyk = true, .adobeMarker = adobe}));
    ASSERT_EQ(ReadJpegFile(path, picture, false, window), JpegReadResult::Loaded);
    const Rgb got = PixelAt(picture, 5, 5);
    EXPECT_NEAR(got.red, colour.red, 2);
    EXPECT_NEAR(got.green, colour.green, 2);
    EXPECT_NEAR(got.blue, colour.blue, 2);
  }
}

TEST_F(JpegReaderTest, AdobeCmykLooksLikeTheColourPictureItWasMadeFrom) {
  // Both corpus files hold the same 640 x 480 picture; a wrong ink convention or a channel
  // exchange would move the mean far beyond what two encodings differ by.
  ASSERT_EQ(ReadJpegFile(kCorpus + "valid_cmyk_adobe.jpg", picture, false, window),
            JpegReadResult::Loaded);
  const auto original = test::DecodeForTest(kCorpus + "valid_baseline_444.jpg");
  ASSERT_TRUE(original);
  ASSERT_EQ(picture.width(), original->width);
  ASSERT_EQ(picture.height(), original->height);
  EXPECT_LT(MeanDifference(picture, *original), 4.0);
}

TEST_F(JpegReaderTest, DamageFoundAfterThePixelsLeavesAnEmptyPicture) {
  // A baseline file whose table segment after the scan is corrupt: the rows are all read into
  // the pixel area before the library finds the error.
  std::vector<std::uint8_t> bytes = test::EncodeTestJpeg(64, 48, test::GradientPixel);
  ASSERT_GE(bytes.size(), 4u);
  // The file must end with the end-of-image marker FF D9, because the bad segment is inserted just
  // before the last two bytes.
  ASSERT_EQ(bytes[bytes.size() - 2], 0xFF);
  ASSERT_EQ(bytes[bytes.size() - 1], 0xD9);
  // The length 0x0013 is 19: two length bytes, one table byte and the 16 counts added below. The
  // segment is thus well formed, and only the sum of its counts, 16 x 255 = 4080, is wrong.
  std::vector<std::uint8_t> badTable = {0xFF, 0xC4, 0x00, 0x13, 0x00};
  badTable.insert(badTable.end(), 16, 0xFF);  // 4080 codes: more than a table can hold
  bytes.insert(bytes.end() - 2, badTable.begin(), badTable.end());
  const std::string path = folder / "bad_table_after_scan.jpg";
  ASSERT_TRUE(test::WriteBytes(path, bytes));
  HoldPreviousPicture();
  EXPECT_EQ(ReadJpegFile(path, picture, false, window), JpegReadResult::Damaged);
  // The previous picture cannot be kept here, as its pixels have been written over. A size of zero
  // keeps callers from showing the mixture.
  EXPECT_EQ(picture.width(), 0);
  EXPECT_EQ(picture.height(), 0);
  EXPECT_EQ(picture.header.biSizeImage, 0u);
  EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(path)});
}

// Counts the entries of the process's descriptor folder. The total includes the dot entries and
// the descriptor opendir itself uses, so only the difference between two calls means anything. It
// is 0 when the folder cannot be opened.
int OpenFileCount() {
  int count = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (readdir(fds) != nullptr) ++count;
    closedir(fds);
  }
  return count;
}

// What every file of the corpus gives, at the default capacity, in both modes.
struct CorpusCase {
  const char* file;
  JpegReadResult result;
  int width;   // when Loaded
  int height;
};

// GoogleTest prints a parameter through this operator, so a failure names the file.
std::ostream& operator<<(std::ostream& out, const CorpusCase& c) { return out << c.file; }

// TEST_P needs a fixture that is both a Test and a source of parameters. JpegReaderTest is already
// a Test, so only the parameter interface is added.
class JpegCorpusTest : public JpegReaderTest,
                       public ::testing::WithParamInterface<std::tuple<CorpusCase, bool>> {};

TEST_P(JpegCorpusTest, ReadsOrRefusesCleanly) {
  const auto& [c, fast] = GetParam();
  const std::string path = kCorpus + c.file;
  HoldPreviousPicture();
  // Taken before the read, so descriptors the test program already holds do not count.
  const int filesBefore = OpenFileCount();
  EXPECT_EQ(ReadJpegFile(path, picture, fast, window), c.result);
  EXPECT_EQ(OpenFileCount(), filesBefore) << "the file was left open";
  // The same two changes are expected for each result, so a refused or damaged file must also give
  // the arrow back.
  EXPECT_EQ(window.pointerHistory, (std::vector<PointerShape>{PointerShape::Wait, PointerShape::Arrow}));
  switch (c.result) {
    case JpegReadResult::Loaded: {
      EXPECT_EQ(picture.width(), c.width);
      EXPECT_EQ(picture.height(), c.height);
      EXPECT_TRUE(window.messages.empty());
      // Either mode is libjpeg's own decode with the same settings, byte for byte.
      const auto reference = test::DecodeForTest(path, fast);
      ASSERT_TRUE(reference);
      EXPECT_EQ(LargestDifference(picture, *reference), 0);
      break;
    }
    // A refused size gives no message and leaves the buffer alone, while a damaged file gives
    // exactly one message.
    case JpegReadResult::TooLarge:
      EXPECT_TRUE(window.messages.empty());
      ExpectPreviousPictureKept();
      break;
    case JpegReadResult::Damaged:
    case JpegReadResult::OpenFailed:
      EXPECT_EQ(window.messages, std::vector<std::string>{ReadMessage(path)});
      ExpectPreviousPictureKept();  // every damage of the corpus is found before any row
      break;
  }
}

// Keep the rows sorted by file name in byte order, as TheTableNamesEveryCorpusFile compares them
// with a sorted listing. Sizes are compared only for Loaded rows. 1280 x 720 is refused because
// its 921600 pixels exceed 786432. 65500 x 65500 is 4290250000, which wrapped to a signed 32-bit
// number would be -4717296 and seem to fit.
constexpr CorpusCase kCorpusCases[] = {
    {"bad_width_zero.jpg", JpegReadResult::Damaged, 0, 0},
    {"dos_many_scans_569_640x480.jpg", JpegReadResult::Damaged, 0, 0},
    {"hostile_dims_65500x65500.jpg", JpegReadResult::TooLarge, 0, 0},
    {"random_bytes.jpg", JpegReadResult::Damaged, 0, 0},
    {"soi_only.jpg", JpegReadResult::Damaged, 0, 0},
    {"trunc_half.jpg", JpegReadResult::Loaded, 640, 480},  // a warning: completed in grey
    {"valid_1024x768.jpg", JpegReadResult::Loaded, 1024, 768},
    {"valid_1025x768.jpg", JpegReadResult::TooLarge, 0, 0},
    {"valid_16x9_1280x720.jpg", JpegReadResult::TooLarge, 0, 0},
    {"valid_1x1.jpg", JpegReadResult::Loaded, 1, 1},
    {"valid_baseline_420_640x480.jpg", JpegReadResult::Loaded, 640, 480},
    {"valid_baseline_444.jpg", JpegReadResult::Loaded, 640, 480},
    {"valid_cmyk_adobe.jpg", JpegReadResult::Loaded, 640, 480},
    {"valid_greyscale.jpg", JpegReadResult::Loaded, 640, 480},
    {"valid_portrait_480x640.jpg", JpegReadResult::Loaded, 480, 640},
    {"valid_progressive.jpg", JpegReadResult::Loaded, 640, 480},
    {"valid_restart_markers.jpg", JpegReadResult::Loaded, 640, 480},
    {"zero_length.jpg", JpegReadResult::Damaged, 0, 0},
};

// Every file of the corpus, in full quality and in the preview's fast mode.
INSTANTIATE_TEST_SUITE_P(EveryCorpusFile, JpegCorpusTest,
                         ::testing::Combine(::testing::ValuesIn(kCorpusCases), ::testing::Bool()),
                         [](const auto& param) {
                           // GoogleTest wants unique names of letters, digits and underscores. The
                           // extension is cut at the first dot and hyphens are replaced, so
                           // valid_1x1.jpg gives valid_1x1_fast and valid_1x1_full.
                           std::string name = std::get<0>(param.param).file;
                           name = name.substr(0, name.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name + (std::get<1>(param.param) ? "_fast" : "_full");
                         });

// Fails when a file is added to the folder without a row, or a row has no file. A folder that
// cannot be opened gives an empty list, which fails as well.
TEST(JpegCorpusFiles, TheTableNamesEveryCorpusFile) {
  std::vector<std::string> onDisk;
  if (DIR* dir = opendir(kCorpus.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // The size test comes first because size() - 4 would wrap round for a shorter name such as
      // ".", and substr would throw.
      if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") onDisk.push_back(name);
    }
    closedir(dir);
  }
  std::vector<std::string> inTable;
  for (const CorpusCase& c : kCorpusCases) inTable.push_back(c.file);
  // Only the listing is sorted, since readdir gives no fixed order. The table is taken as written,
  // so a row out of order fails too.
  std::sort(onDisk.begin(), onDisk.end());
  EXPECT_EQ(onDisk, inTable);
}

TEST(PictureBufferTest, InitPictureHeaderFillsEveryField) {
  struct Case {
    std::int32_t width, height, bitCount;
    std::uint32_t sizeImage, clrUsed;
  };
  // The image size is bits x width x height / 8: 24 x 320 x 240 / 8 = 230400, and 76800 at 8 bits.
  // A picture of 8 bits has 256 palette entries, while one of 24 bits has none.
  for (const Case c : {Case{320, 240, 24, 230400, 0}, Case{320, 240, 8, 76800, 256},
                       Case{641, 480, 24, 923040, 0}, Case{0, 0, 24, 0, 0}}) {
    BitmapInfoHeader header;
    InitPictureHeader(header, c.width, c.height, c.bitCount);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, c.width);
    EXPECT_EQ(header.biHeight, c.height);
    EXPECT_EQ(header.biPlanes, 1);
    EXPECT_EQ(header.biBitCount, c.bitCount);
    EXPECT_EQ(header.biCompression, 0u);
    EXPECT_EQ(header.biSizeImage, c.sizeImage);
    EXPECT_EQ(header.biXPelsPerMeter, 0);
    EXPECT_EQ(header.biYPelsPerMeter, 0);
    EXPECT_EQ(header.biClrUsed, c.clrUsed);
    EXPECT_EQ(header.biClrImportant, 0u);
  }
}

TEST(PictureBufferTest, SizeImageIsTheSigned32BitProductTruncatedTowardZero) {
  BitmapInfoHeader header;
  // 24 x 10000 x 10000 = 2.4e9 wraps to -1894967296 in 32 bits; / 8 gives -236870912.
  InitPictureHeader(header, 10000, 10000, 24);
  // The cast turns the negative quotient into 4058096384, the value the unsigned field holds.
  // Arithmetic in 64 bits would give 300000000 instead, so the width of the types in this product
  // matters.
  EXPECT_EQ(header.biSizeImage, static_cast<std::uint32_t>(-236870912));
  // 24 x 1 x 1 = 24, / 8 = 3; 1 bit x 1 x 7 = 7, / 8 truncates to 0.
  InitPictureHeader(header, 7, 1, 1);
  EXPECT_EQ(header.biSizeImage, 0u);
}

TEST(PictureBufferTest, AllocateRefusesWhatCannotBeHad) {
  PictureBuffer picture;
  EXPECT_EQ(picture.width(), 0);
  EXPECT_EQ(picture.header.biBitCount, 24);
  // Zero and negative capacities are refused, and the buffer stays empty with a null pixel
  // pointer.
  EXPECT_FALSE(picture.Allocate(0));
  EXPECT_FALSE(picture.Allocate(-5));
  EXPECT_EQ(picture.capacity(), 0);
  EXPECT_EQ(picture.pixels(), nullptr);
  ASSERT_TRUE(picture.Allocate(1024 * 768));
  EXPECT_EQ(picture.capacity(), 1024 * 768);
  EXPECT_NE(picture.pixels(), nullptr);
  PictureBuffer moved = std::move(picture);
  EXPECT_EQ(moved.capacity(), 1024 * 768);
  // Both the capacity and the pointer of the source must be reset, or it would still claim room in
  // memory that now belongs to the other buffer.
  EXPECT_EQ(picture.capacity(), 0);  // NOLINT: the moved-from buffer is empty by contract
  EXPECT_EQ(picture.pixels(), nullptr);
}

}  // namespace
}  // namespace kob
