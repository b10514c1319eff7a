// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/hevc_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

namespace kob {

namespace {

// libheif's own decoder answers 100; the larger number wins.
constexpr int kPriority = 200;
constexpr std::uint8_t kStartCode[] = {0, 0, 0, 1};

thread_local long t_picturesDecoded = 0;

struct Decoder {
  int threads = 1;
  // What libheif hands over: the stream's parameter sets, then the image's data, each unit
  // after its size in four bytes, big-endian.
  std::vector<std::uint8_t> units;
};

struct CodecDeleter {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

heif_error Success() { return {heif_error_Ok, heif_suberror_Unspecified, "Success"}; }

heif_error Failure(const char* message) {
  return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, message};
}

const char* PluginName() { return "FFmpeg's HEVC decoder"; }

int SupportedFormat(heif_compression_format format) {
  return format == heif_compression_HEVC ? kPriority : 0;
}

template <int threads>
heif_error NewDecoder(void** out) {
  auto* decoder = new Decoder;
  decoder->threads = threads;
  *out = decoder;
  return Success();
}

void FreeDecoder(void* data) { delete static_cast<Decoder*>(data); }

heif_error PushData(void* data, const void* bytes, size_t size) {
  auto& units = static_cast<Decoder*>(data)->units;
  const auto* begin = static_cast<const std::uint8_t*>(bytes);
  units.insert(units.end(), begin, begin + size);
  return Success();
}

void SetStrictDecoding(void*, int) {}

// The units as FFmpeg reads a raw stream: each after a start code, the whole followed by the
// zeros its bit reader may look at. Empty when a size points past the end.
std::vector<std::uint8_t> AnnexB(const std::vector<std::uint8_t>& units) {
  std::vector<std::uint8_t> stream;
  stream.reserve(units.size() + units.size() / 64 + AV_INPUT_BUFFER_PADDING_SIZE);
  std::size_t at = 0;
  while (at + 4 <= units.size()) {
    const std::size_t size = static_cast<std::size_t>(units[at]) << 24 | units[at + 1] << 16 |
                             units[at + 2] << 8 | units[at + 3];
    at += 4;
    if (size > units.size() - at) return {};
    stream.insert(stream.end(), std::begin(kStartCode), std::end(kStartCode));
    stream.insert(stream.end(), units.begin() + static_cast<std::ptrdiff_t>(at),
                  units.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  if (at != units.size() || stream.size() > static_cast<std::size_t>(INT32_MAX / 2)) return {};
  stream.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  return stream;
}

// The one picture of the stream, or null.
std::unique_ptr<AVFrame, FrameDeleter> DecodePicture(std::vector<std::uint8_t>& stream,
                                                     int threads) {
  const AVCodec* hevc = avcodec_find_decoder(AV_CODEC_ID_HEVC);
  if (hevc == nullptr) return nullptr;
  const std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(hevc));
  const std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  if (!codec || !packet || !frame) return nullptr;
  codec->thread_count = threads;
  codec->thread_type = FF_THREAD_SLICE;  // wavefronts; frame threads only help a sequence
  if (avcodec_open2(codec.get(), hevc, nullptr) < 0) return nullptr;
  packet->data = stream.data();
  packet->size = static_cast<int>(stream.size() - AV_INPUT_BUFFER_PADDING_SIZE);
  if (avcodec_send_packet(codec.get(), packet.get()) < 0 ||
      avcodec_send_packet(codec.get(), nullptr) < 0 ||
      avcodec_receive_frame(codec.get(), frame.get()) < 0) {
    return nullptr;
  }
  // A picture FFmpeg had to patch up is one libheif's own decoder may still read whole.
  if ((frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame->decode_error_flags != 0) return nullptr;
  return frame;
}

// libheif's name for the frame's layout: planar luma and chroma, or luma alone, of 8 to 16 bits
// in native order.
bool LayoutOf(const AVPixFmtDescriptor& format, heif_colorspace& colorspace, heif_chroma& chroma) {
  constexpr std::uint64_t kUnlike =
      AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_RGB |
      AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_FLOAT;
  if ((format.flags & kUnlike) != 0 || format.comp[0].depth < 8 || format.comp[0].depth > 16) {
    return false;
  }
  if (format.nb_components == 1) {
    colorspace = heif_colorspace_monochrome;
    chroma = heif_chroma_monochrome;
    return true;
  }
  if (format.nb_components != 3 || (format.flags & AV_PIX_FMT_FLAG_PLANAR) == 0) return false;
  colorspace = heif_colorspace_YCbCr;
  if (format.log2_chroma_w == 1 && format.log2_chroma_h == 1) {
    chroma = heif_chroma_420;
  } else if (format.log2_chroma_w == 1 && format.log2_chroma_h == 0) {
    chroma = heif_chroma_422;
  } else if (format.log2_chroma_w == 0 && format.log2_chroma_h == 0) {
    chroma = heif_chroma_444;
  } else {
    return false;
  }
  return true;
}

// One plane of the frame into the image, a sample of one byte up to 8 bits, else two.
bool CopyPlane(const AVFrame& frame, int index, int width, int height, int bits,
               heif_channel channel, heif_image* image) {
  if (frame.data[index] == nullptr || frame.linesize[index] <= 0 ||
      heif_image_add_plane(image, channel, width, height, bits).code != heif_error_Ok) {
    return false;
  }
  int toStride = 0;
  std::uint8_t* to = heif_image_get_plane(image, channel, &toStride);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * (bits > 8 ? 2 : 1);
  if (to == nullptr || rowBytes > static_cast<std::size_t>(std::min(frame.linesize[index], toStride))) {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(to + static_cast<std::size_t>(y) * static_cast<std::size_t>(toStride),
                frame.data[index] + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.linesize[index]),
                rowBytes);
  }
  return true;
}

// The colours the stream's own description gives, for an item that has none of its own.
void SetStreamColours(const AVFrame& frame, heif_image* image) {
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  if (nclx == nullptr) return;
  // FFmpeg keeps the codes of the stream's description as they are.
  nclx->color_primaries = static_cast<heif_color_primaries>(frame.color_primaries);
  nclx->transfer_characteristics = static_cast<heif_transfer_characteristics>(frame.color_trc);
  nclx->matrix_coefficients = static_cast<heif_matrix_coefficients>(frame.colorspace);
  nclx->full_range_flag = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
  heif_image_set_nclx_color_profile(image, nclx);
  heif_nclx_color_profile_free(nclx);
}

heif_error DecodeImage(void* data, heif_image** out) {
  *out = nullptr;
  const auto& decoder = *static_cast<Decoder*>(data);
  std::vector<std::uint8_t> stream = AnnexB(decoder.units);
  if (stream.empty()) return Failure("the HEVC stream's units run past its end");
  const std::unique_ptr<AVFrame, FrameDeleter> frame = DecodePicture(stream, decoder.threads);
  if (!frame) return Failure("FFmpeg decoded no picture");
  const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  heif_colorspace colorspace{};
  heif_chroma chroma{};
  if (format == nullptr || frame->width <= 0 || frame->height <= 0 ||
      !LayoutOf(*format, colorspace, chroma)) {
    return Failure("the HEVC picture has a layout libheif does not take");
  }
  heif_image* image = nullptr;
  if (heif_image_create(frame->width, frame->height, colorspace, chroma, &image).code !=
      heif_error_Ok) {
    return Failure("libheif cannot hold the decoded picture");
  }
  const int bits = format->comp[0].depth;
  bool copied = CopyPlane(*frame, 0, frame->width, frame->height, bits, heif_channel_Y, image);
  if (chroma != heif_chroma_monochrome) {
    // Chroma planes round up, as the stream codes them.
    const int width = -((-frame->width) >> format->log2_chroma_w);
    const int height = -((-frame->height) >> format->log2_chroma_h);
    copied = copied && CopyPlane(*frame, 1, width, height, bits, heif_channel_Cb, image) &&
             CopyPlane(*frame, 2, width, height, bits, heif_channel_Cr, image);
  }
  if (!copied) {
    heif_image_release(image);
    return Failure("the decoded HEVC picture's planes cannot be taken");
  }
  SetStreamColours(*frame, image);
  ++t_picturesDecoded;
  *out = image;
  return Success();
}

template <int threads>
constexpr heif_decoder_plugin kPlugin = {
    2,           PluginName, nullptr,     nullptr,           SupportedFormat, NewDecoder<threads>,
    FreeDecoder, PushData,   DecodeImage, SetStrictDecoding, nullptr,
};

}  // namespace

bool UseFastHevcDecoder(heif_context* context, HevcThreads threads) {
  // FFmpeg tells standard error of every flaw in a stream; the reader reports what it refuses.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  // Registered with the context alone, so that no other decode takes threads it did not ask for.
  const heif_decoder_plugin* plugin = threads == HevcThreads::Two ? &kPlugin<2> : &kPlugin<1>;
  return heif_register_decoder(context, plugin).code == heif_error_Ok;
}

long FastHevcPicturesDecodedOnThisThread() { return t_picturesDecoded; }

}  // namespace kob
