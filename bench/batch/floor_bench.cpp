// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The floor of a conversion: libjpeg-turbo alone, in one process, decodes each picture of a
// folder in full quality and encodes a 320 x 240 picture of it at quality 75 into another folder.
// The reduction takes the nearest pixel of rows as they are decoded, so nearly all the time is
// the library's decode and encode: what kob-batch --jobs 1 is measured against.
// Usage: floor_bench INPUT_FOLDER OUTPUT_FOLDER   (files *.jpg and *.JPG; status 1 on a failure)
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

constexpr JDIMENSION kWidth = 320;
constexpr JDIMENSION kHeight = 240;
constexpr int kQuality = 75;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The decoded picture reduced to kWidth x kHeight pixels of three bytes, row by row.
std::vector<JSAMPLE> DecodeReduced(std::FILE* input) {
  jpeg_decompress_struct decoder{};
  jpeg_error_mgr errors{};
  decoder.err = jpeg_std_error(&errors);  // a damaged file ends the program: it is a benchmark
  jpeg_create_decompress(&decoder);
  jpeg_stdio_src(&decoder, input);
  jpeg_read_header(&decoder, TRUE);
  decoder.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decoder);
  const JDIMENSION width = decoder.output_width;
  const JDIMENSION height = decoder.output_height;
  const JDIMENSION rowsAtOnce = std::max(decoder.rec_outbuf_height, 1);
  std::vector<JSAMPLE> rows(static_cast<std::size_t>(width) * 3 * rowsAtOnce);
  std::vector<JSAMPROW> rowPointers(rowsAtOnce);
  for (JDIMENSION r = 0; r < rowsAtOnce; ++r) rowPointers[r] = rows.data() + r * width * 3;
  std::vector<JSAMPLE> reduced(static_cast<std::size_t>(kWidth) * kHeight * 3);
  JDIMENSION nextOutputRow = 0;
  while (decoder.output_scanline < height) {
    const JDIMENSION first = decoder.output_scanline;
    const JDIMENSION got = jpeg_read_scanlines(&decoder, rowPointers.data(), rowsAtOnce);
    // Output row y is source row y x height / kHeight, taken while it is in the cache.
    while (nextOutputRow < kHeight &&
           static_cast<unsigned long>(nextOutputRow) * height / kHeight < first + got) {
      const JSAMPLE* source =
          rowPointers[static_cast<unsigned long>(nextOutputRow) * height / kHeight - first];
      JSAMPLE* target = reduced.data() + static_cast<std::size_t>(nextOutputRow) * kWidth * 3;
      for (JDIMENSION x = 0; x < kWidth; ++x) {
        const JSAMPLE* pixel = source + static_cast<unsigned long>(x) * width / kWidth * 3;
        std::copy(pixel, pixel + 3, target + x * 3);
      }
      ++nextOutputRow;
    }
  }
  jpeg_finish_decompress(&decoder);
  jpeg_destroy_decompress(&decoder);
  return reduced;
}

void Encode(std::vector<JSAMPLE>& pixels, std::FILE* output) {
  jpeg_compress_struct encoder{};
  jpeg_error_mgr errors{};
  encoder.err = jpeg_std_error(&errors);
  jpeg_create_compress(&encoder);
  jpeg_stdio_dest(&encoder, output);
  encoder.image_width = kWidth;
  encoder.image_height = kHeight;
  encoder.input_components = 3;
  encoder.in_color_space = JCS_RGB;
  jpeg_set_defaults(&encoder);
  jpeg_set_quality(&encoder, kQuality, TRUE);
  jpeg_start_compress(&encoder, TRUE);
  while (encoder.next_scanline < kHeight) {
    JSAMPROW row = pixels.data() + static_cast<std::size_t>(encoder.next_scanline) * kWidth * 3;
    jpeg_write_scanlines(&encoder, &row, 1);
  }
  jpeg_finish_compress(&encoder);
  jpeg_destroy_compress(&encoder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT_FOLDER OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path inputFolder = argv[1];
  const fs::path outputFolder = argv[2];
  std::error_code error;
  std::vector<fs::path> pictures;
  for (const fs::directory_entry& entry : fs::directory_iterator(inputFolder, error)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".jpg" || extension == ".JPG")) {
      pictures.push_back(entry.path());
    }
  }
  if (error) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::sort(pictures.begin(), pictures.end());
  for (const fs::path& picture : pictures) {
    const File input(std::fopen(picture.c_str(), "rb"));
    if (!input) {
      std::fprintf(stderr, "cannot open %s\n", picture.c_str());
      return 1;
    }
    std::vector<JSAMPLE> reduced = DecodeReduced(input.get());
    const fs::path target = outputFolder / (picture.stem().string() + ".jpg");
    const File output(std::fopen(target.c_str(), "wb"));
    if (!output) {
      std::fprintf(stderr, "cannot write %s\n", target.c_str());
      return 1;
    }
    Encode(reduced, output.get());
  }
  std::printf("%zu pictures\n", pictures.size());
  return 0;
}
