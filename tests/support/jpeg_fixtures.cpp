// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/jpeg_fixtures.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

#include "picture/jpeg_error_exit.h"

namespace kob::test {

namespace {

// Makes JPEG test files from a pixel function, decodes files back to plain RGB, and fills and
// reads bottom-up picture buffers. Encoding and decoding each go through a request structure: the
// caller owns the buffers, and a worker function runs libjpeg and sets done as its last step.
// libjpeg reports fatal errors by a jump back into the worker, so whatever must outlive a jump or
// needs a destructor is kept in the caller's request. Pixel functions count from the top-left
// corner throughout.
void SilentMessage(j_common_ptr) {}

struct EncodeRequest {
  const std::vector<std::uint8_t>* rows;  // top first, red, green, blue or grey
  int width;
  int height;
  TestJpegOptions options;
  // Starts as null, which makes jpeg_mem_dest allocate the buffer itself; after success
  // EncodeTestJpeg frees it with free().
  unsigned char* output;
  unsigned long outputSize;
  bool done;
};

// The setjmp branch runs the whole encoding. A fatal error lands back at the setjmp with a
// non-zero value, skips the branch and leaves done false; both ways then meet at the destroy call.
void EncodeRows(EncodeRequest* request) {
  jpeg_compress_struct cinfo{};
  jpeg_detail::ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = jpeg_detail::JumpBack;
  request->done = false;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &request->output, &request->outputSize);
    cinfo.image_width = static_cast<JDIMENSION>(request->width);
    cinfo.image_height = static_cast<JDIMENSION>(request->height);
    const TestJpegOptions& options = request->options;
    cinfo.input_components = options.greyscale ? 1 : options.cmyk ? 4 : 3;
    cinfo.in_color_space = options.greyscale ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Has to follow jpeg_set_defaults, which chooses the marker itself from the colour space and
    // would overwrite this.
    if (options.cmyk) cinfo.write_Adobe_marker = options.adobeMarker;
    // By default the first component, luma, is sampled 2 x 2 against 1 x 1 for chroma. Lowering
    // luma to 1 x 1 makes all of them equal, which is 4:4:4.
    if (options.fullChroma && !options.greyscale) {
      cinfo.comp_info[0].h_samp_factor = 1;
      cinfo.comp_info[0].v_samp_factor = 1;
    }
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(request->width) * cinfo.input_components;
    while (cinfo.next_scanline < cinfo.image_height) {
      // libjpeg takes a pointer to non-const samples even for input, hence the cast; next_scanline
      // advances with each row written.
      JSAMPROW row = const_cast<JSAMPROW>(request->rows->data() + cinfo.next_scanline * stride);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    request->done = true;
  }
  jpeg_destroy_compress(&cinfo);
}

struct DecodeRequest {
  std::FILE* file;
  bool fast;
  DecodedJpeg* picture;
  // Room for one row of inks. It is kept here and not as a local of DecodeRows, where a jump would
  // pass over the vector's destructor.
  std::vector<std::uint8_t> cmykRow;
  bool done;
};

// The conversion of libjpeg-turbo's own tools (cmyk.h), in double precision: Adobe files store
// inverted inks, so a value of 255 means no ink.
void CmykToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const double k = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      const double ink = inverted ? cmyk[c] : 255 - cmyk[c];
      // Adding 0.5 rounds to nearest: ink 200 with k 128 gives 200 * 128 / 255 = 100.39, stored as
      // 100.
      rgb[c] = static_cast<std::uint8_t>(ink * k / 255.0 + 0.5);
    }
  }
}

// Works as EncodeRows does: done is set only after the last row and the finish call. A file that
// fails halfway may have filled part of the picture, so the caller must look at done before using
// it.
void DecodeRows(DecodeRequest* request) {
  jpeg_decompress_struct cinfo{};
  jpeg_detail::ErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = jpeg_detail::JumpBack;
  // Replaces the standard handler, which prints libjpeg's messages to stderr.
  errors.pub.output_message = SilentMessage;
  request->done = false;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, request->file);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.num_components == 4;
    // libjpeg has no conversion from four components to RGB, so those files are read as CMYK and
    // converted row by row below. Greyscale files come out as RGB with three equal channels.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (request->fast) {
      cinfo.dct_method = JDCT_IFAST;
      cinfo.do_fancy_upsampling = FALSE;
      cinfo.do_block_smoothing = FALSE;
      cinfo.dither_mode = JDITHER_NONE;
    }
    jpeg_start_decompress(&cinfo);
    DecodedJpeg& picture = *request->picture;
    picture.width = static_cast<int>(cinfo.output_width);
    picture.height = static_cast<int>(cinfo.output_height);
    picture.components = cinfo.num_components;
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    request->cmykRow.resize(static_cast<std::size_t>(picture.width) * 4);
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
    while (cinfo.output_scanline < cinfo.output_height) {
      // Worked out before the read, because jpeg_read_scanlines moves output_scanline on.
      std::uint8_t* target = picture.rgb.data() + cinfo.output_scanline * stride;
      JSAMPROW row = cmyk ? request->cmykRow.data() : target;
      jpeg_read_scanlines(&cinfo, &row, 1);
      if (cmyk) CmykToRgb(request->cmykRow.data(), target, picture.width, cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    request->done = true;
  }
  jpeg_destroy_decompress(&cinfo);
}

}  // namespace

std::vector<std::uint8_t> EncodeTestJpeg(int width, int height, const PixelFunction& pixel,
                                         const TestJpegOptions& options) {
  // Greyscale takes precedence when cmyk is set too; the loop below and EncodeRows choose in the
  // same order, so the row length agrees everywhere.
  const int components = options.greyscale ? 1 : options.cmyk ? 4 : 3;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * components);
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb colour = pixel(x, y);
      if (options.greyscale) {
        rows[at++] = colour.green;
      } else if (options.cmyk) {
        // XOR with 255 is 255 minus the value. Red 200 is stored as 200 with the Adobe marker
        // (inverted ink) and as 55 without it (plain cyan).
        const std::uint8_t flip = options.adobeMarker ? 0 : 255;
        rows[at++] = colour.red ^ flip;  // cyan ink takes red away
        rows[at++] = colour.green ^ flip;
        rows[at++] = colour.blue ^ flip;
        rows[at++] = 255 ^ flip;  // no black ink
      } else {
        rows[at++] = colour.red;
        rows[at++] = colour.green;
        rows[at++] = colour.blue;
      }
    }
  }
  EncodeRequest request{&rows, width, height, options, nullptr, 0, false};
  EncodeRows(&request);
  std::vector<std::uint8_t> bytes;
  if (request.done) bytes.assign(request.output, request.output + request.outputSize);
  if (request.done) std::free(request.output);  // after a refusal libjpeg may have freed it
  EXPECT_TRUE(request.done) << "libjpeg refused a " << width << " x " << height << " test picture";
  return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffered bytes, so the check below also sees an error that only
  // shows up then.
  out.close();
  EXPECT_TRUE(out.good()) << "cannot write " << path;
  return out.good();
}

// A file that cannot be opened reads as empty, without a test failure.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteTestJpeg(const std::string& path, int width, int height, const PixelFunction& pixel,
                   const TestJpegOptions& options) {
  const std::vector<std::uint8_t> bytes = EncodeTestJpeg(width, height, pixel, options);
  return !bytes.empty() && WriteBytes(path, bytes);
}

Rgb DecodedJpeg::At(int x, int y) const {
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// Also nullopt when the file cannot be opened. The file is closed before done is looked at, so
// both outcomes release it.
std::optional<DecodedJpeg> DecodeForTest(const std::string& path, bool fast) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  DecodedJpeg picture;
  DecodeRequest request{file, fast, &picture, {}, false};
  DecodeRows(&request);
  std::fclose(file);
  if (!request.done) return std::nullopt;
  return picture;
}

// Row 0 is stored last and blue comes first. In a picture 4 wide and 3 high, the pixel at (1, 0)
// starts at ((3 - 1 - 0) * 4 + 1) * 3 = 27. Rows follow each other without padding, as FillPicture
// writes them.
Rgb PixelAt(const PictureBuffer& picture, int x, int y) {
  const std::size_t at =
      (static_cast<std::size_t>(picture.height() - 1 - y) * picture.width() + x) * 3;
  const std::uint8_t* p = picture.pixels() + at;
  return {p[2], p[1], p[0]};
}

void FillPicture(PictureBuffer& picture, int width, int height, const PixelFunction& pixel) {
  // ASSERT_LE returns from this function when the picture is too small, before the header or a
  // pixel is touched. The product is formed as long long so that it cannot overflow int.
  ASSERT_LE(static_cast<long long>(width) * height, picture.capacity());
  InitPictureHeader(picture.header, width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb colour = pixel(x, y);
      std::uint8_t* p =
          picture.pixels() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
      p[0] = colour.blue;
      p[1] = colour.green;
      p[2] = colour.red;
    }
  }
}

// Each channel follows a different direction: red repeats every 60 columns, green every 95 rows,
// blue every 150 steps of x + y. At (20, 5) the colour is 100, 40, 175. The remainders keep every
// value within a byte.
Rgb GradientPixel(int x, int y) {
  return {static_cast<std::uint8_t>(40 + (x * 3) % 180), static_cast<std::uint8_t>(30 + (y * 2) % 190),
          static_cast<std::uint8_t>(200 - ((x + y) % 150))};
}

}  // namespace kob::test
