// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "picture/heif_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <libheif/heif.h>

#include "platform/format_text.h"
#include "picture/hevc_decoder.h"
#include "picture/icc_profile.h"
#include "picture/metadata_log.h"
#include "picture/nclx_profile.h"

namespace kob {

namespace {

constexpr char kReadMessage[] = "画像ファイル【%s】を読み込めませんでした";

// libheif refuses an image item wider or higher than this by itself; 32768 is its own default.
constexpr int kMaxSide = 32768;
// HEVC codes whole blocks of up to 64 x 64 pixels; the container crops them to the image's size.
constexpr int kCodingPadding = 64;
// An image longer than this many times its width is no picture but a way to make a grid's or an
// overlay's canvas large: the square of its longest side would be the canvas libheif allows.
constexpr std::int64_t kMaxAspect = 16;
constexpr std::int32_t kRowsPerPiece = 16;
// What one APP1 segment carries after "Exif\0\0", and the XMP packet after its identifier.
constexpr std::size_t kMaxExifBytes = 65527;
constexpr char kXmpIdentifier[] = "http://ns.adobe.com/xap/1.0/";  // with its zero: 29 bytes
constexpr std::size_t kMaxXmpPacketBytes = 65533 - sizeof(kXmpIdentifier);
// A colour profile larger than 255 APP2 segments cannot be carried; none real comes near.
constexpr std::size_t kMaxIccBytes = 255 * 65519;

// The brands of HEIF files with an image libheif decodes: HEVC (HEIC), AVIF and the generic ones.
constexpr std::array<std::string_view, 12> kBrands = {"heic", "heix", "heim", "heis", "hevc", "hevx",
                                                      "hevm", "hevs", "mif1", "msf1", "avif", "avis"};

bool IsBrand(std::span<const std::uint8_t> bytes) {
  const std::string_view brand(reinterpret_cast<const char*>(bytes.data()), 4);
  return std::find(kBrands.begin(), kBrands.end(), brand) != kBrands.end();
}

// The file, read by libheif through its descriptor: only what it asks for is read.
struct FileSource {
  int fd = -1;
  std::int64_t size = 0;
  std::int64_t position = 0;
};

std::int64_t SourcePosition(void* data) { return static_cast<FileSource*>(data)->position; }

int SourceRead(void* out, size_t size, void* data) {
  FileSource& source = *static_cast<FileSource*>(data);
  auto* bytes = static_cast<std::uint8_t*>(out);
  while (size > 0) {
    const ssize_t got = pread(source.fd, bytes, size, source.position);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 1;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    source.position += got;
  }
  return 0;
}

int SourceSeek(std::int64_t position, void* data) {
  FileSource& source = *static_cast<FileSource*>(data);
  if (position < 0 || position > source.size) return 1;
  source.position = position;
  return 0;
}

heif_reader_grow_status SourceWait(std::int64_t target, void* data) {
  return target <= static_cast<FileSource*>(data)->size ? heif_reader_grow_status_size_reached
                                                        : heif_reader_grow_status_size_beyond_eof;
}

constexpr heif_reader kFileReader = {1, SourcePosition, SourceRead, SourceSeek, SourceWait};

struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;

// An open HEIF file, its structure read, with its primary image.
struct HeifFile {
  FileSource source;
  Context context;
  Handle primary;
  std::string problem;  // libheif's words for what it refused
  int openError = 0;    // the system's reason it could not be opened (0: no regular file)
  ~HeifFile() {
    if (source.fd >= 0) close(source.fd);
  }
};

enum class OpenResult { Opened, OpenFailed, Damaged };

std::string ProblemOf(const heif_error& error) {
  return std::string("HEIF file refused: ") +
         (error.message != nullptr && *error.message != '\0' ? error.message : "unknown error");
}

// A folder or a named pipe that carries a picture's name is no picture, and a pipe would block.
// fastDecoder: FFmpeg's HEVC decoder on so many threads (none: libheif's own, libde265).
OpenResult OpenHeif(const std::string& path, HeifFile& file,
                    std::optional<HevcThreads> fastDecoder = std::nullopt) {
  file.source.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file.source.fd < 0) {
    file.openError = errno;
    return OpenResult::OpenFailed;
  }
  struct stat status {};
  if (fstat(file.source.fd, &status) != 0) {
    file.openError = errno;
    return OpenResult::OpenFailed;
  }
  if (!S_ISREG(status.st_mode)) {
    file.openError = S_ISDIR(status.st_mode) ? EISDIR : 0;
    return OpenResult::OpenFailed;
  }
  file.source.size = status.st_size;
  file.context.reset(heif_context_alloc());
  if (!file.context) return OpenResult::Damaged;
  // libheif's one limit in 1.15 bounds each side of an image item (and of a grid's or an
  // overlay's canvas): its own default while the structure is read, for a thumbnail may fill
  // the preview of a picture larger than the capacity. The decode bounds it further.
  heif_context_set_maximum_image_size_limit(file.context.get(), kMaxSide);
  // The tiles of a grid are decoded one after the other on the caller's thread: a grid of many
  // tiles never becomes as many threads.
  heif_context_set_max_decoding_threads(file.context.get(), 0);
  if (fastDecoder) UseFastHevcDecoder(file.context.get(), *fastDecoder);
  const heif_error read =
      heif_context_read_from_reader(file.context.get(), &kFileReader, &file.source, nullptr);
  if (read.code != heif_error_Ok) {
    file.problem = ProblemOf(read);
    return OpenResult::Damaged;
  }
  heif_image_handle* primary = nullptr;
  const heif_error found = heif_context_get_primary_image_handle(file.context.get(), &primary);
  if (found.code != heif_error_Ok || primary == nullptr) {
    file.problem = ProblemOf(found);
    return OpenResult::Damaged;
  }
  file.primary.reset(primary);
  return OpenResult::Opened;
}

// A metadata block of the image, or empty when it has none or it is larger than limit.
std::vector<std::uint8_t> MetadataBlock(const heif_image_handle* handle, heif_item_id id,
                                        std::size_t limit) {
  const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
  if (size == 0 || size > limit) return {};
  std::vector<std::uint8_t> block(size);
  if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return {};
  return block;
}

std::vector<heif_item_id> MetadataIds(const heif_image_handle* handle, const char* type) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, type);
  std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
  if (!ids.empty()) {
    const int got = heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids.data(),
                                                                     static_cast<int>(ids.size()));
    ids.resize(static_cast<std::size_t>(std::clamp(got, 0, count)));
  }
  return ids;
}

// The first EXIF block's TIFF structure: HEIF puts the offset of its TIFF header first (four
// bytes, big-endian), usually 6 for an "Exif\0\0" before it.
std::vector<std::uint8_t> ReadExif(const heif_image_handle* handle) {
  for (const heif_item_id id : MetadataIds(handle, "Exif")) {
    // Room for a little more than one segment holds, so that a larger one is reported as such.
    std::vector<std::uint8_t> block = MetadataBlock(handle, id, 4 * kMaxExifBytes);
    if (block.size() < 4) continue;
    const std::uint32_t offset = static_cast<std::uint32_t>(block[0]) << 24 | block[1] << 16 |
                                 block[2] << 8 | block[3];
    if (offset > block.size() - 4) {
      WarnAboutMetadata("EXIF data", "ignored", "its block points outside itself");
      return {};
    }
    return {block.begin() + 4 + offset, block.end()};
  }
  return {};
}

// The first XMP packet as a JPEG's XMP segment carries it: its identifier, then the packet.
std::vector<std::uint8_t> ReadXmp(const heif_image_handle* handle) {
  for (const heif_item_id id : MetadataIds(handle, "mime")) {
    const char* type = heif_image_handle_get_metadata_content_type(handle, id);
    if (type == nullptr || std::string_view(type) != "application/rdf+xml") continue;
    std::vector<std::uint8_t> packet = MetadataBlock(handle, id, kMaxXmpPacketBytes);
    if (packet.empty()) {
      WarnAboutMetadata("XMP data", "not carried over", "larger than one JPEG segment holds");
      return {};
    }
    std::vector<std::uint8_t> segment(kXmpIdentifier, kXmpIdentifier + sizeof(kXmpIdentifier));
    segment.insert(segment.end(), packet.begin(), packet.end());
    return segment;
  }
  return {};
}

std::vector<std::uint8_t> ReadIccProfile(const heif_image_handle* handle) {
  switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
      const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
      if (size == 0) return {};
      if (size > kMaxIccBytes) {
        WarnAboutMetadata("ICC profile", "not carried over", "larger than a JPEG can carry");
        return {};
      }
      std::vector<std::uint8_t> profile(size);
      if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) {
        return {};
      }
      return profile;
    }
    case heif_color_profile_type_nclx: {
      heif_color_profile_nclx* nclx = nullptr;
      // libheif hands over what it allocated also when it reports an error.
      const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &nclx);
      if (error.code != heif_error_Ok || nclx == nullptr) {
        if (nclx != nullptr) heif_nclx_color_profile_free(nclx);
        return {};
      }
      const NclxColour colour{nclx->color_primaries,     nclx->transfer_characteristics,
                              nclx->color_primary_red_x,   nclx->color_primary_red_y,
                              nclx->color_primary_green_x, nclx->color_primary_green_y,
                              nclx->color_primary_blue_x,  nclx->color_primary_blue_y,
                              nclx->color_primary_white_x, nclx->color_primary_white_y};
      heif_nclx_color_profile_free(nclx);
      std::vector<std::uint8_t> profile = MakeIccProfileForNclx(colour);
      if (profile.empty() && !IsSrgbNclx(colour)) {
        WarnAboutMetadata("nclx colour description", "not carried over", "no ICC profile gives it");
      }
      return profile;
    }
    default:
      return {};
  }
}

PictureMetadata ReadMetadata(const heif_image_handle* primary) {
  PictureMetadata metadata;
  metadata.format = PictureFormat::Heif;
  metadata.segments.exif = ReadExif(primary);
  metadata.segments.xmp = ReadXmp(primary);
  metadata.segments.icc = IccProfileSegments(ReadIccProfile(primary));
  if (!metadata.segments.exif.empty()) metadata.exif = ReadExifInfo(metadata.segments.exif);
  // The container's transformations turn the pixels; the EXIF's would turn them again.
  metadata.exif.orientation = 1;
  return metadata;
}

// The smallest thumbnail at least width x height (upright), if any.
Handle ChooseThumbnail(const heif_image_handle* primary, int width, int height) {
  const int count = heif_image_handle_get_number_of_thumbnails(primary);
  if (count <= 0 || (width <= 0 && height <= 0)) return nullptr;
  std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
  ids.resize(static_cast<std::size_t>(std::clamp(
      heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count), 0, count)));
  Handle best;
  std::int64_t bestPixels = 0;
  for (const heif_item_id id : ids) {
    heif_image_handle* thumbnail = nullptr;
    if (heif_image_handle_get_thumbnail(primary, id, &thumbnail).code != heif_error_Ok ||
        thumbnail == nullptr) {
      continue;
    }
    Handle candidate(thumbnail);
    const int w = heif_image_handle_get_width(thumbnail);
    const int h = heif_image_handle_get_height(thumbnail);
    const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
    if (w >= width && h >= height && (!best || pixels < bestPixels)) {
      best = std::move(candidate);
      bestPixels = pixels;
    }
  }
  return best;
}

// The pixels an image needs, before its crop and after: libheif decodes the whole stored size.
std::int64_t PixelsToDecode(const heif_image_handle* handle) {
  const std::int64_t upright = static_cast<std::int64_t>(heif_image_handle_get_width(handle)) *
                               heif_image_handle_get_height(handle);
  const std::int64_t stored = static_cast<std::int64_t>(heif_image_handle_get_ispe_width(handle)) *
                              heif_image_handle_get_ispe_height(handle);
  return std::max(upright, stored);
}

int LongestSide(const heif_image_handle* handle) {
  return std::clamp(std::max({heif_image_handle_get_width(handle), heif_image_handle_get_height(handle),
                              heif_image_handle_get_ispe_width(handle),
                              heif_image_handle_get_ispe_height(handle)}),
                    1, kMaxSide - 1);
}

bool IsTooNarrow(const heif_image_handle* handle) {
  const std::int64_t longest = LongestSide(handle);
  const std::int64_t shortest =
      std::max(1, std::min(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)));
  return longest > kMaxAspect * shortest;
}

// The decoded interleaved red, green, blue rows into the picture's blue, green, red bottom-up rows,
// in pieces of kRowsPerPiece from the top, each handed to sink (where not null) as it is stored.
void StoreRows(const std::uint8_t* rgb, int stride, std::int32_t width, std::int32_t height,
               std::uint8_t* pixels, DecodedRows* sink) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  for (std::int32_t top = 0; top < height; top += kRowsPerPiece) {
    const std::int32_t count = std::min(kRowsPerPiece, height - top);
    const std::int32_t lowest = height - top - count;  // the piece's lowest memory row
    std::uint8_t* piece = sink != nullptr ? sink->PieceRows(lowest, count) : nullptr;
    std::uint8_t* base = piece != nullptr ? piece : pixels + static_cast<std::size_t>(lowest) * rowBytes;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::uint8_t* in = rgb + static_cast<std::size_t>(top + i) * static_cast<std::size_t>(stride);
      std::uint8_t* out = base + static_cast<std::size_t>(count - 1 - i) * rowBytes;
      for (std::int32_t x = 0; x < width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
    if (sink != nullptr) sink->Take(base, lowest, count);
  }
}

struct DecodeOutcome {
  JpegReadResult result = JpegReadResult::Damaged;
  std::string problem;
  bool pixelsTouched = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

DecodeOutcome Decode(const heif_image_handle* handle, PictureBuffer& picture, DecodedRows* sink) {
  DecodeOutcome outcome;
  const std::unique_ptr<heif_decoding_options, OptionsDeleter> decoding(heif_decoding_options_alloc());
  if (!decoding) return outcome;
  decoding->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                             heif_chroma_interleaved_RGB, decoding.get());
  if (error.code != heif_error_Ok || decoded == nullptr) {
    if (decoded != nullptr) heif_image_release(decoded);
    outcome.problem = ProblemOf(error);
    return outcome;
  }
  const Image image(decoded);
  int stride = 0;
  const std::uint8_t* rgb = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(decoded, heif_channel_interleaved);
  if (rgb == nullptr || width <= 0 || height <= 0 ||
      heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8 ||
      stride < width * 3) {
    outcome.problem = "HEIF file refused: the decoded image is not of 8-bit red, green and blue";
    return outcome;
  }
  if (static_cast<std::int64_t>(width) * height > picture.capacity()) {
    outcome.result = JpegReadResult::TooLarge;
    return outcome;
  }
  outcome.pixelsTouched = true;
  if (sink != nullptr && !sink->Begin(width, height, 8)) sink = nullptr;  // decoded whole
  StoreRows(rgb, stride, width, height, picture.pixels(), sink);
  outcome.result = JpegReadResult::Loaded;
  outcome.width = width;
  outcome.height = height;
  return outcome;
}

// The image of an open file the options choose (a thumbnail or the primary image), decoded into
// picture within capacity; info, where given, gets the image's size.
DecodeOutcome DecodeOpened(HeifFile& file, PictureBuffer& picture, const HeifReadOptions& options,
                           std::int64_t capacity, HeifReadInfo* info) {
  Handle thumbnail = ChooseThumbnail(file.primary.get(), options.thumbnailMinimumWidth,
                                     options.thumbnailMinimumHeight);
  const heif_image_handle* chosen = thumbnail ? thumbnail.get() : file.primary.get();
  if (info != nullptr) {
    info->storedWidth = heif_image_handle_get_width(chosen);
    info->storedHeight = heif_image_handle_get_height(chosen);
    info->fromThumbnail = thumbnail != nullptr;
  }
  DecodeOutcome refused;
  if (PixelsToDecode(chosen) > capacity) {
    refused.result = JpegReadResult::TooLarge;
    return refused;
  }
  // A grid's or an overlay's canvas, which libheif sizes as the item's data says, no longer
  // than the image said it is (with its coding's padding): libheif refuses a side of the
  // limit or more. A canvas is then at most a few times the image's pixels.
  if (IsTooNarrow(chosen)) {
    refused.problem = "HEIF file refused: an image far longer than it is wide";
    return refused;
  }
  heif_context_set_maximum_image_size_limit(file.context.get(),
                                            LongestSide(chosen) + kCodingPadding + 1);
  return Decode(chosen, picture, options.rows);
}

}  // namespace

bool LooksLikeHeif(std::span<const std::uint8_t> head) {
  // A box size, "ftyp", the major brand, its version, then the compatible brands.
  if (head.size() < 12 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return false;
  const std::uint32_t boxSize = static_cast<std::uint32_t>(head[0]) << 24 | head[1] << 16 |
                                head[2] << 8 | head[3];
  if (IsBrand(head.subspan(8, 4))) return true;
  const std::size_t end = std::min<std::size_t>(head.size(), boxSize);
  for (std::size_t at = 16; at + 4 <= end; at += 4) {
    if (IsBrand(head.subspan(at, 4))) return true;
  }
  return false;
}

std::optional<PictureMetadata> ReadHeifMetadata(const std::string& path) {
  HeifFile file;
  if (OpenHeif(path, file) != OpenResult::Opened) return std::nullopt;
  return ReadMetadata(file.primary.get());
}

JpegReadResult ReadHeifFile(const std::string& path, PictureBuffer& picture,
                            const HeifReadOptions& options, UserMessages& messages,
                            HeifReadInfo* info, PictureMetadata* metadata) {
  if (info != nullptr) *info = HeifReadInfo{};
  messages.SetPointer(PointerShape::Wait);
  const std::int64_t capacity = picture.pixels() != nullptr ? picture.capacity() : 0;
  HeifFile file;
  JpegReadResult result = JpegReadResult::Damaged;
  bool pixelsTouched = false;
  switch (OpenHeif(path, file, options.decodingThreads)) {
    case OpenResult::OpenFailed:
      result = JpegReadResult::OpenFailed;
      if (info != nullptr) info->openError = file.openError;
      break;
    case OpenResult::Damaged:
      // libheif refuses an image side beyond its limit while it reads the structure.
      result = JpegReadResult::Damaged;
      if (info != nullptr) info->problem = file.problem;
      break;
    case OpenResult::Opened: {
      if (metadata != nullptr) *metadata = ReadMetadata(file.primary.get());
      const long fastDecodes = FastHevcPicturesDecodedOnThisThread();
      DecodeOutcome outcome = DecodeOpened(file, picture, options, capacity, info);
      if (info != nullptr) info->fastHevcDecoder = FastHevcPicturesDecodedOnThisThread() > fastDecodes;
      // Should FFmpeg's decoder refuse what libheif's own takes, libheif's own has its turn.
      if (outcome.result == JpegReadResult::Damaged && !outcome.pixelsTouched) {
        HeifFile again;
        if (OpenHeif(path, again) == OpenResult::Opened) {
          outcome = DecodeOpened(again, picture, options, capacity, info);
          if (info != nullptr) info->fastHevcDecoder = false;
        }
      }
      result = outcome.result;
      pixelsTouched = outcome.pixelsTouched;
      if (info != nullptr) info->problem = outcome.problem;
      if (result == JpegReadResult::Loaded) {
        InitPictureHeader(picture.header, outcome.width, outcome.height, 24);
      }
      break;
    }
  }
  if (result != JpegReadResult::Loaded && pixelsTouched) InitPictureHeader(picture.header, 0, 0, 24);
  if (result == JpegReadResult::OpenFailed || result == JpegReadResult::Damaged) {
    ShowFormattedMessage(messages, kReadMessage, path.c_str());
  }
  messages.SetPointer(PointerShape::Arrow);
  return result;
}

}  // namespace kob
