// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

// The bounds on a multi-scan (progressive) file: a file whose scans decode its blocks many times
// over is refused before the library has read them all, and the library's memory stays what the
// size in the file needs, whatever the capacity; real progressive pictures still decode exactly
// as libjpeg decodes them.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "picture/jpeg_error_exit.h"
#include "picture/jpeg_reader.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kDefaultCapacity = 786432;  // 1024 x 768 pixels

// The size the bombs claim, and what a 4:2:0 picture of that size keeps while its scans are
// read: 750 x 500 luma blocks and twice 375 x 250 chroma blocks of 128 bytes.
constexpr int kClaimedWidth = 6000;
constexpr int kClaimedHeight = 4000;
constexpr long kClaimedCoefficientBytes = (750L * 500 + 2L * 375 * 250) * 128;

// ---- Pictures made by libjpeg's compressor with a scan script of the test's choosing.

jpeg_scan_info Scan(std::initializer_list<int> components, int ss, int se, int ah, int al) {
  jpeg_scan_info scan{};
  for (const int c : components) scan.component_index[scan.comps_in_scan++] = c;
  scan.Ss = ss;
  scan.Se = se;
  scan.Ah = ah;
  scan.Al = al;
  return scan;
}

// The DC of the three components, then scans of one coefficient of one component each, each
// coefficient sent to its third bit and then refined bit by bit: a progression libjpeg itself
// accepts, count scans long.
std::vector<jpeg_scan_info> SingleCoefficientScans(int count) {
  std::vector<jpeg_scan_info> script{Scan({0, 1, 2}, 0, 0, 0, 0)};
  for (int k = 1; k <= 63; ++k) {
    for (int c = 0; c < 3; ++c) {
      for (int al = 2; al >= 0; --al) {
        if (static_cast<int>(script.size()) == count) return script;
        script.push_back(Scan({c}, k, k, al == 2 ? 0 : al + 1, al));
      }
    }
  }
  return script;
}

// A long script of the kind an optimising encoder writes: the DC in two bits, each component's
// coefficients in five bands, each band in two bits. 32 scans, 12 passes over the blocks of a
// 4:4:4 picture.
std::vector<jpeg_scan_info> BandedScript() {
  constexpr int kBands[][2] = {{1, 2}, {3, 5}, {6, 14}, {15, 27}, {28, 63}};
  std::vector<jpeg_scan_info> script;
  for (const int bit : {1, 0}) {
    script.push_back(Scan({0, 1, 2}, 0, 0, bit == 1 ? 0 : 1, bit));
    for (int c = 0; c < 3; ++c) {
      for (const auto& band : kBands) {
        script.push_back(Scan({c}, band[0], band[1], bit == 1 ? 0 : 1, bit));
      }
    }
  }
  return script;
}

// A sequential file of one scan per component: multi-scan without being progressive.
std::vector<jpeg_scan_info> OneScanPerComponent() {
  return {Scan({0}, 0, 63, 0, 0), Scan({1}, 0, 63, 0, 0), Scan({2}, 0, 63, 0, 0)};
}

struct ScriptedPicture {
  int width = 0;
  int height = 0;
  bool greyscale = false;
  int lumaWide = 2;  // the sampling factors of the first component; the others 1 x 1
  int lumaTall = 2;
  std::vector<jpeg_scan_info> script;  // empty: libjpeg's own progressive script
};

struct CompressJob {
  const ScriptedPicture* picture;
  const Bytes* rows;  // top first, red, green, blue or grey
  unsigned char* output;
  unsigned long outputSize;
  bool done;
};

void Compress(CompressJob* job) {
  jpeg_compress_struct cinfo{};
  jpeg_detail::ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = jpeg_detail::JumpBack;
  job->done = false;
  if (setjmp(errors.jump) == 0) {
    const ScriptedPicture& picture = *job->picture;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &job->output, &job->outputSize);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = picture.greyscale ? 1 : 3;
    cinfo.in_color_space = picture.greyscale ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.comp_info[0].h_samp_factor = picture.lumaWide;
    cinfo.comp_info[0].v_samp_factor = picture.lumaTall;
    if (picture.script.empty()) {
      jpeg_simple_progression(&cinfo);
    } else {
      cinfo.scan_info = picture.script.data();
      cinfo.num_scans = static_cast<int>(picture.script.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(picture.width) * cinfo.input_components;
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(job->rows->data() + cinfo.next_scanline * stride);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    job->done = true;
  }
  jpeg_destroy_compress(&cinfo);
}

Bytes Encode(const ScriptedPicture& picture) {
  Bytes rows;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const test::Rgb colour = test::GradientPixel(x, y);
      if (picture.greyscale) {
        rows.push_back(colour.green);
      } else {
        rows.insert(rows.end(), {colour.red, colour.green, colour.blue});
      }
    }
  }
  CompressJob job{&picture, &rows, nullptr, 0, false};
  Compress(&job);
  Bytes bytes;
  if (job.done) bytes.assign(job.output, job.output + job.outputSize);
  if (job.done) std::free(job.output);  // after a refusal libjpeg may have freed it
  EXPECT_TRUE(job.done) << "libjpeg refused the scan script";
  return bytes;
}

// ---- Files changed byte by byte.

// Where one marker segment of a file lies; for a scan, up to the marker after its data.
struct Extent {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint8_t marker = 0;
};

std::vector<Extent> Segments(const Bytes& jpeg) {
  std::vector<Extent> segments;
  std::size_t at = 2;  // after the start-of-image marker
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xD9) {
    std::size_t next = at + 2 + (static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    if (jpeg[at + 1] == 0xDA) {
      // The coded data ends at the first marker that is neither a stuffed 0 nor a restart.
      auto isDataByte = [&](std::size_t i) {
        const std::uint8_t after = jpeg[i + 1];
        return jpeg[i] != 0xFF || after == 0x00 || (after >= 0xD0 && after <= 0xD7);
      };
      while (next + 1 < jpeg.size() && isDataByte(next)) ++next;
    }
    segments.push_back({at, next, jpeg[at + 1]});
    at = next;
  }
  return segments;
}

// jpeg with the size in its frame header replaced. The data stays that of the small picture, so
// each scan runs out of data after its first blocks and the library decodes the rest as empty.
Bytes WithClaimedSize(Bytes jpeg, int width, int height) {
  for (const Extent& segment : Segments(jpeg)) {
    if (segment.marker == 0xC0 || segment.marker == 0xC2) {
      jpeg[segment.begin + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[segment.begin + 6] = static_cast<std::uint8_t>(height & 0xFF);
      jpeg[segment.begin + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[segment.begin + 8] = static_cast<std::uint8_t>(width & 0xFF);
    }
  }
  return jpeg;
}

// The head of jpeg and its first scan, that scan again until the file holds count scans, and the
// end marker: scans that add nothing, which libjpeg decodes on with a warning.
Bytes RepeatFirstScan(const Bytes& jpeg, int count) {
  const std::vector<Extent> segments = Segments(jpeg);
  const auto first = std::find_if(segments.begin(), segments.end(),
                                  [](const Extent& segment) { return segment.marker == 0xDA; });
  EXPECT_NE(first, segments.end());
  if (first == segments.end()) return {};
  Bytes bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(first->end));
  for (int i = 1; i < count; ++i) {
    bytes.insert(bytes.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(first->begin),
                 jpeg.begin() + static_cast<std::ptrdiff_t>(first->end));
  }
  bytes.insert(bytes.end(), {0xFF, 0xD9});
  return bytes;
}

// ---- The bombs: a few kilobytes that claim 6000 x 4000 pixels.

// Empty scans: the first scan of a small progressive picture 499 times, each a whole pass.
Bytes EmptyDcScans() {
  const Bytes small = test::EncodeTestJpeg(16, 16, test::GradientPixel, {.progressive = true});
  return WithClaimedSize(RepeatFirstScan(small, 499), kClaimedWidth, kClaimedHeight);
}

// A valid progression that the compressor wrote: 400 scans of one coefficient each.
Bytes SingleCoefficientBomb() {
  return WithClaimedSize(Encode({.width = 16, .height = 16, .script = SingleCoefficientScans(400)}),
                         kClaimedWidth, kClaimedHeight);
}

struct BombCase {
  const char* name;
  Bytes (*make)();
};

std::ostream& operator<<(std::ostream& out, const BombCase& c) { return out << c.name; }

constexpr BombCase kBombs[] = {
    {"empty_dc_scans_499", EmptyDcScans},
    {"single_coefficient_scans_400", SingleCoefficientBomb},
};

std::vector<std::uint8_t> PixelBytes(const PictureBuffer& picture) {
  const std::size_t size = static_cast<std::size_t>(picture.width()) * picture.height() * 3;
  return {picture.pixels(), picture.pixels() + size};
}

class ScanBombTest : public ::testing::TestWithParam<BombCase> {};

TEST_P(ScanBombTest, IsDamagedBeforeAnyPixelAtFullAndReducedScale) {
  test::TempFolder folder;
  const std::string path = folder / "bomb.jpg";
  ASSERT_TRUE(test::WriteBytes(path, GetParam().make()));
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(24'000'000));  // the README's MaxPixel: room for the claim
  test::FillPicture(picture, 40, 30, test::GradientPixel);
  const std::vector<std::uint8_t> previous = PixelBytes(picture);
  JpegReadOptions reduced;
  reduced.minimumWidth = 1024;
  for (const JpegReadOptions& options : {JpegReadOptions{}, reduced}) {
    SCOPED_TRACE(testing::Message() << "minimum width " << options.minimumWidth);
    test::RecordingWindowSystem window;
    JpegReadInfo info;
    EXPECT_EQ(ReadJpegFile(path, picture, options, window, &info), JpegReadResult::Damaged);
    EXPECT_EQ(info.storedWidth, kClaimedWidth);
    const std::string message = "JPEGファイル【" + path + "】を読み込めませんでした";
    EXPECT_EQ(window.messages, std::vector<std::string>{message});
    EXPECT_EQ(picture.width(), 40) << "refused before the first row";
    EXPECT_TRUE(PixelBytes(picture) == previous) << "the previous picture was overwritten";
  }
}

INSTANTIATE_TEST_SUITE_P(ClaimingSixThousandByFourThousand, ScanBombTest,
                         ::testing::ValuesIn(kBombs),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- The memory of a decode, measured in a child process: the pixel area of a capacity of
// 2147483647 pixels is 6 GB of address space, which only a child should take.

long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + field.size(), nullptr, 10);
  }
  return -1;
}

// Sets the peak resident memory (VmHWM) to the memory resident now.
bool ResetPeakMemory() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool reset = write(fd, "5", 1) == 1;
  close(fd);
  return reset;
}

struct ChildDecode {
  bool pixelArea = false;      // the capacity's pixel area could be had (not touched)
  bool memoryMeasured = false;
  JpegReadResult result = JpegReadResult::OpenFailed;
  long peakGrowthBytes = 0;    // how far the peak rose above what the child held before
};

ChildDecode DecodeInChild(const std::string& path, std::int32_t capacity) {
  int channel[2];
  if (pipe(channel) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    ChildDecode outcome;
    PictureBuffer picture;
    outcome.pixelArea = picture.Allocate(capacity);
    if (outcome.pixelArea) {
      outcome.memoryMeasured = ResetPeakMemory();
      const long before = StatusKilobytes("VmRSS:");
      test::RecordingWindowSystem window;
      outcome.result = ReadJpegFile(path, picture, false, window);
      outcome.peakGrowthBytes = (StatusKilobytes("VmHWM:") - before) * 1024;
    }
    const bool sent = write(channel[1], &outcome, sizeof outcome) == sizeof outcome;
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  ChildDecode outcome;
  const bool received = child > 0 && read(channel[0], &outcome, sizeof outcome) == sizeof outcome;
  close(channel[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  EXPECT_TRUE(received && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child ended without its answer, status " << status;
  return outcome;
}

class ScanBombMemoryTest
    : public ::testing::TestWithParam<std::tuple<BombCase, std::int32_t>> {};

TEST_P(ScanBombMemoryTest, TakesNoMoreThanTheCoefficientsOfTheClaimedSize) {
  const auto& [bomb, capacity] = GetParam();
  test::TempFolder folder;
  const std::string path = folder / "bomb.jpg";
  ASSERT_TRUE(test::WriteBytes(path, bomb.make()));
  const ChildDecode child = DecodeInChild(path, capacity);
  if (!child.pixelArea) {
    GTEST_SKIP() << "no address space for a pixel area of " << capacity << " pixels";
  }
  EXPECT_EQ(child.result, JpegReadResult::Damaged);
  if (!child.memoryMeasured) {
    GTEST_SKIP() << "the peak resident memory cannot be reset here (/proc/self/clear_refs)";
  }
  // The coefficients of the claimed size, which the first scan fills, and 24 MB for the strips,
  // the tables and a sanitizer's shadow of them; the capacity's pixel area is never written.
  EXPECT_LE(child.peakGrowthBytes, kClaimedCoefficientBytes + (24L << 20));
}

INSTANTIATE_TEST_SUITE_P(
    AtTheReadmesMaxPixelAndTheLargestCapacity, ScanBombMemoryTest,
    ::testing::Combine(::testing::ValuesIn(kBombs),
                       ::testing::Values(24'000'000, std::numeric_limits<std::int32_t>::max())),
    [](const auto& param) {
      return std::string(std::get<0>(param.param).name) + "_" +
             std::to_string(std::get<1>(param.param));
    });

// ---- The bound is exact at its edge: 36 passes over the blocks decode, one more is refused.

TEST(ScanWorkBoundTest, ThirtySixPassesOverTheBlocksDecodeAndOneMoreIsRefused) {
  // Each scan repeats the first scan, the DC of all components: one pass over every block.
  const Bytes picture = test::EncodeTestJpeg(64, 48, test::GradientPixel, {.progressive = true});
  test::TempFolder folder;
  PictureBuffer buffer;
  ASSERT_TRUE(buffer.Allocate(kDefaultCapacity));
  for (const auto& [scans, expected] :
       {std::pair{36, JpegReadResult::Loaded}, std::pair{37, JpegReadResult::Damaged}}) {
    const std::string path = folder / ("scans-" + std::to_string(scans) + ".jpg");
    ASSERT_TRUE(test::WriteBytes(path, RepeatFirstScan(picture, scans)));
    test::RecordingWindowSystem window;
    EXPECT_EQ(ReadJpegFile(path, buffer, false, window), expected) << scans << " scans";
  }
}

// ---- Real multi-scan pictures of every kind decode as libjpeg decodes them, in both modes.

struct RealCase {
  const char* name;
  Bytes (*make)();
};

std::ostream& operator<<(std::ostream& out, const RealCase& c) { return out << c.name; }

constexpr RealCase kRealPictures[] = {
    {"simple_progression_420",
     [] { return test::EncodeTestJpeg(1024, 768, test::GradientPixel, {.progressive = true}); }},
    {"simple_progression_444",
     [] {
       return test::EncodeTestJpeg(1024, 768, test::GradientPixel,
                                   {.progressive = true, .fullChroma = true});
     }},
    {"greyscale",
     [] {
       return test::EncodeTestJpeg(1024, 768, test::GradientPixel,
                                   {.greyscale = true, .progressive = true});
     }},
    {"cmyk",
     [] {
       return test::EncodeTestJpeg(1024, 768, test::GradientPixel,
                                   {.cmyk = true, .progressive = true});
     }},
    // The tallest row groups the library buffers: luma sampled four rows to one.
    {"luma_sampled_1x4",
     [] {
       return Encode({.width = 1024, .height = 768, .lumaWide = 1, .lumaTall = 4, .script = {}});
     }},
    {"banded_32_scans",
     [] {
       return Encode({.width = 1024, .height = 768, .lumaWide = 1, .lumaTall = 1,
                      .script = BandedScript()});
     }},
    {"one_scan_per_component",
     [] { return Encode({.width = 1024, .height = 768, .script = OneScanPerComponent()}); }},
};

class RealMultiScanTest : public ::testing::TestWithParam<std::tuple<RealCase, bool>> {};

TEST_P(RealMultiScanTest, DecodesAsLibjpegDoes) {
  const auto& [real, fast] = GetParam();
  test::TempFolder folder;
  const std::string path = folder / "picture.jpg";
  ASSERT_TRUE(test::WriteBytes(path, real.make()));
  PictureBuffer picture;
  ASSERT_TRUE(picture.Allocate(kDefaultCapacity));
  test::RecordingWindowSystem window;
  ASSERT_EQ(ReadJpegFile(path, picture, fast, window), JpegReadResult::Loaded);
  EXPECT_TRUE(window.messages.empty());
  const auto reference = test::DecodeForTest(path, fast);
  ASSERT_TRUE(reference);
  ASSERT_EQ(picture.width(), reference->width);
  ASSERT_EQ(picture.height(), reference->height);
  int largest = 0;
  for (int y = 0; y < reference->height; ++y) {
    for (int x = 0; x < reference->width; ++x) {
      const test::Rgb a = test::PixelAt(picture, x, y);
      const test::Rgb b = reference->At(x, y);
      largest = std::max({largest, std::abs(a.red - b.red), std::abs(a.green - b.green),
                          std::abs(a.blue - b.blue)});
    }
  }
  EXPECT_EQ(largest, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RealMultiScanTest,
                         ::testing::Combine(::testing::ValuesIn(kRealPictures), ::testing::Bool()),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) +
                                  (std::get<1>(param.param) ? "_fast" : "_full");
                         });

}  // namespace
}  // namespace kob
