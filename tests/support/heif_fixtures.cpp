// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/support/heif_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <libheif/heif.h>

// x265 3.5, which libheif's encoder drives to make the tests' files, keeps some of what each
// encoder allocates past its close: the leak checker of the sanitizer run is told it is x265's.
// (Read by LeakSanitizer only; in a build without it the function is never called.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace kob::test {

namespace {

// One deleter for the libheif types used here: overload resolution on the pointer type picks the
// matching release function, so a further type needs only another overload.
struct Freer {
  void operator()(heif_context* p) const { heif_context_free(p); }
  void operator()(heif_image* p) const { heif_image_release(p); }
  void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
  void operator()(heif_encoder* p) const { heif_encoder_release(p); }
  void operator()(heif_encoding_options* p) const { heif_encoding_options_free(p); }
  void operator()(heif_color_profile_nclx* p) const { heif_nclx_color_profile_free(p); }
};
// unique_ptr skips the deleter for null, so an early return releases exactly what has been
// obtained so far.
template <typename T>
using Owned = std::unique_ptr<T, Freer>;

// Turns a libheif error into a test failure that names the step in what; callers then only have to
// return their empty result.
bool Ok(const heif_error& error, const char* what) {
  if (error.code == heif_error_Ok) return true;
  ADD_FAILURE() << what << ": " << (error.message != nullptr ? error.message : "");
  return false;
}

// The write callback for heif_context_write: userdata is the vector that EncodeTestHeif passes in.
// It appends rather than assigns, so output that arrives in several pieces is kept whole and in
// order.
heif_error CollectBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(userdata);
  const auto* begin = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Calls pixel once for each position, row by row from the top, and stores the colours interleaved.
// The depth picks the layout: three bytes a pixel at 8 bits, three 16-bit samples above that.
// Samples above 8 bits are scaled to the 10-bit range whatever the depth, so 8 and 10 are the
// depths that fit. Null after a reported failure.
Owned<heif_image> MakeImage(int width, int height, const PixelFunction& pixel, int bitDepth) {
  heif_image* raw = nullptr;
  const heif_chroma chroma =
      bitDepth > 8 ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB;
  if (!Ok(heif_image_create(width, height, heif_colorspace_RGB, chroma, &raw), "image")) return nullptr;
  Owned<heif_image> image(raw);
  if (!Ok(heif_image_add_plane(raw, heif_channel_interleaved, width, height, bitDepth), "plane")) {
    return nullptr;
  }
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
  for (int y = 0; y < height; ++y) {
    // The stride may be larger than the pixels of a row, so each row is found through it and not
    // through the width.
    std::uint8_t* row = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      if (bitDepth > 8) {
        // The 8-bit value spread over 10 bits, so that 255 is 1023.
        const std::uint16_t values[3] = {static_cast<std::uint16_t>(c.red * 1023 / 255),
                                         static_cast<std::uint16_t>(c.green * 1023 / 255),
                                         static_cast<std::uint16_t>(c.blue * 1023 / 255)};
        // Six bytes are three 16-bit samples, copied in the machine's own byte order; that agrees
        // with the little-endian layout chosen above on a little-endian machine. A value of 128 is
        // stored as 128 * 1023 / 255 = 513.
        std::memcpy(row + static_cast<std::size_t>(x) * 6, values, 6);
      } else {
        row[x * 3] = c.red;
        row[x * 3 + 1] = c.green;
        row[x * 3 + 2] = c.blue;
      }
    }
  }
  return image;
}

}  // namespace

// The order of the steps matters: the encoder's settings and the image's colour profiles must be
// in place before the image is encoded, while the thumbnail, EXIF and XMP need the handle that
// encoding returns. Writing comes last and gathers everything the context holds. A step checked by
// Ok that fails ends the function with no bytes at all, never with a partial file.
std::vector<std::uint8_t> EncodeTestHeif(int width, int height, const PixelFunction& pixel,
                                         const TestHeifOptions& options) {
  Owned<heif_context> context(heif_context_alloc());
  heif_encoder* rawEncoder = nullptr;
  if (!Ok(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder),
          "the HEVC encoder")) {
    return {};
  }
  Owned<heif_encoder> encoder(rawEncoder);
  // Lossless wins: options.quality is then not used.
  if (options.lossless) {
    heif_encoder_set_lossless(rawEncoder, 1);
  } else {
    heif_encoder_set_lossy_quality(rawEncoder, options.quality);
  }
  heif_encoder_set_logging_level(rawEncoder, 0);
  // The tests need the format, not the compression: x265's fastest preset.
  heif_encoder_set_parameter_string(rawEncoder, "preset", "ultrafast");
  Owned<heif_image> image = MakeImage(width, height, pixel, options.bitDepth);
  if (!image) return {};
  // The profile belongs to the image, not to the context, so it has to be set before the encode
  // call reads the image. ICC and nclx are independent options and may both be set.
  if (!options.icc.empty() &&
      !Ok(heif_image_set_raw_color_profile(image.get(), "prof", options.icc.data(), options.icc.size()),
          "ICC profile")) {
    return {};
  }
  if (options.displayP3Nclx) {
    Owned<heif_color_profile_nclx> nclx(heif_nclx_color_profile_alloc());
    heif_nclx_color_profile_set_color_primaries(nclx.get(), heif_color_primaries_SMPTE_EG_432_1);
    heif_nclx_color_profile_set_transfer_characteristics(
        nclx.get(), heif_transfer_characteristic_IEC_61966_2_1);
    heif_nclx_color_profile_set_matrix_coefficients(nclx.get(),
                                                    heif_matrix_coefficients_ITU_R_BT_601_6);
    nclx->full_range_flag = 1;
    if (!Ok(heif_image_set_nclx_color_profile(image.get(), nclx.get()), "nclx")) return {};
  }
  Owned<heif_encoding_options> encoding(heif_encoding_options_alloc());
  // The cast does no checking, so options.orientation has to be one of the EXIF values 1 to 8.
  encoding->image_orientation = static_cast<heif_orientation>(options.orientation);
  // libheif leaves out the nclx box by default, for an old viewer of macOS.
  encoding->macOS_compatibility_workaround_no_nclx_profile = 0;
  heif_image_handle* rawHandle = nullptr;
  if (!Ok(heif_context_encode_image(context.get(), image.get(), rawEncoder, encoding.get(), &rawHandle),
          "encode")) {
    return {};
  }
  Owned<heif_image_handle> handle(rawHandle);
  if (options.thumbnailBox > 0) {
    heif_image_handle* thumbnail = nullptr;
    if (!Ok(heif_context_encode_thumbnail(context.get(), image.get(), rawHandle, rawEncoder,
                                          encoding.get(), options.thumbnailBox, &thumbnail),
            "thumbnail")) {
      return {};
    }
    // The thumbnail stays in the context; only this handle to it is given up. It is null, without
    // an error, when the picture already fits the box and libheif makes no thumbnail.
    if (thumbnail != nullptr) heif_image_handle_release(thumbnail);
  }
  if (!options.exif.empty() &&
      !Ok(heif_context_add_exif_metadata(context.get(), rawHandle, options.exif.data(),
                                         static_cast<int>(options.exif.size())),
          "EXIF")) {
    return {};
  }
  if (!options.xmp.empty() &&
      !Ok(heif_context_add_XMP_metadata(context.get(), rawHandle, options.xmp.data(),
                                        static_cast<int>(options.xmp.size())),
          "XMP")) {
    return {};
  }
  std::vector<std::uint8_t> bytes;
  // The 1 is the version of the writer structure, which tells libheif which fields it has.
  heif_writer writer{1, CollectBytes};
  if (!Ok(heif_context_write(context.get(), &writer, &bytes), "write")) return {};
  return bytes;
}

// Empty bytes mean that EncodeTestHeif has already reported a failure, so no file is written then.
bool WriteTestHeif(const std::string& path, int width, int height, const PixelFunction& pixel,
                   const TestHeifOptions& options) {
  const std::vector<std::uint8_t> bytes = EncodeTestHeif(width, height, pixel, options);
  return !bytes.empty() && WriteBytes(path, bytes);
}

// Rows are packed without padding: in a picture 4 wide, the pixel at (1, 2) starts at (2 * 4 + 1)
// * 3 = 27. The coordinates are not checked against the size.
Rgb DecodedHeif::At(int x, int y) const {
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// Leaves out Ok on purpose of its contract: a refusal comes back as nullopt without a test
// failure, so a test can expect one.
std::optional<DecodedHeif> DecodeHeifForTest(const std::string& path) {
  Owned<heif_context> context(heif_context_alloc());
  if (heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok) {
    return std::nullopt;
  }
  heif_image_handle* rawHandle = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
    return std::nullopt;
  }
  Owned<heif_image_handle> handle(rawHandle);
  heif_decoding_options* decoding = heif_decoding_options_alloc();
  // Brings 10-bit pictures down to the one byte per channel that DecodedHeif holds.
  decoding->convert_hdr_to_8bit = 1;
  heif_image* rawImage = nullptr;
  // The error is kept in a variable so that the decoding options are freed before either way out.
  const heif_error error =
      heif_decode_image(rawHandle, &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, decoding);
  heif_decoding_options_free(decoding);
  if (error.code != heif_error_Ok) return std::nullopt;
  Owned<heif_image> image(rawImage);
  DecodedHeif decoded;
  decoded.width = heif_image_get_width(rawImage, heif_channel_interleaved);
  decoded.height = heif_image_get_height(rawImage, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(rawImage, heif_channel_interleaved, &stride);
  const std::size_t rowBytes = static_cast<std::size_t>(decoded.width) * 3;
  for (int y = 0; y < decoded.height; ++y) {
    const std::uint8_t* row = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    // Copies only the pixels of the row and drops any padding up to the stride, as At counts on
    // packed rows.
    decoded.rgb.insert(decoded.rgb.end(), row, row + rowBytes);
  }
  return decoded;
}

// FillPicture does the work of turning the rows over and swapping the channels. The picture needs
// capacity for width x height pixels, or FillPicture reports a failure and leaves it as it was.
void CopyToPicture(const DecodedHeif& decoded, PictureBuffer& picture) {
  FillPicture(picture, decoded.width, decoded.height,
              [&decoded](int x, int y) { return decoded.At(x, y); });
}

}  // namespace kob::test
