// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "bench/support/mosaic_heic.h"

#include <cstdint>
#include <cstdio>

#include <libheif/heif.h>

#include "bench/support/mirrored_mosaic.h"
#include "picture/picture_buffer.h"

namespace kob::bench {

// Mirrors the mosaic into a pixel buffer, copies it into a libheif image and encodes that into a
// HEIC file. Each step runs only if the one before succeeded, and from the context's allocation
// on, success and failure share one cleanup path at the end.
bool WriteMosaicHeic(const std::string& mosaicPath, int width, int height, int thumbnailBox,
                     const std::string& path, UserMessages& messages) {
  PictureBuffer large;
  // Returning here leaks nothing, as no libheif object exists yet.
  if (!MirrorMosaic(mosaicPath, width, height, large, messages)) return false;
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  heif_image_handle* handle = nullptr;
  // The chain stops at the first failure, leaving later pointers null for the cleanup to test.
  bool written = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder)
                         .code == heif_error_Ok &&
                 heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                                   &image)
                         .code == heif_error_Ok &&
                 heif_image_add_plane(image, heif_channel_interleaved, width, height, 8).code ==
                     heif_error_Ok;
  if (written) {
    heif_encoder_set_lossy_quality(encoder, 90);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y) {
      // The buffer's rows run bottom-up without padding: at height 3024, y = 0 reads row 3023.
      const std::uint8_t* from =
          large.pixels() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 3;
      // libheif may pad its rows, so the step is its stride, not width * 3.
      std::uint8_t* to = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
      for (int x = 0; x < width; ++x, from += 3, to += 3) {
        // Blue, green, red becomes red, green, blue.
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
    // The thumbnail is attached through the handle that encoding the main image yields, so the
    // order matters; a box of 0 or less skips it.
    written = heif_context_encode_image(context, image, encoder, nullptr, &handle).code ==
                  heif_error_Ok &&
              (thumbnailBox <= 0 ||
               heif_context_encode_thumbnail(context, image, handle, encoder, nullptr, thumbnailBox,
                                             nullptr)
                       .code == heif_error_Ok) &&
              heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
  }
  if (handle != nullptr) heif_image_handle_release(handle);
  if (image != nullptr) heif_image_release(image);
  if (encoder != nullptr) heif_encoder_release(encoder);
  heif_context_free(context);
  if (!written) std::fprintf(stderr, "cannot write the HEIC picture %s\n", path.c_str());
  return written;
}

}  // namespace kob::bench
