// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/conversion.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <charconv>
#include <cstring>
#include <vector>

#include "batch/too_large_message.h"
#include "picture/antialias_reduction.h"
#include "picture/colour.h"
#include "picture/exif_metadata.h"
#include "platform/format_text.h"
#include "picture/gamma_kernels.h"
#include "picture/metadata_log.h"
#include "picture/picture_file.h"
#include "picture/jpeg_writer.h"
#include "picture/kept_metadata.h"
#include "picture/orientation.h"
#include "platform/new_file.h"

namespace kob {

namespace {

constexpr std::size_t kListTextField = 31;  // a 32-byte field with its terminating zero
constexpr int kDefaultTargetWidth = 640;    // the default line "640x480"

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return text.substr(i);
}

// At most kListTextField bytes, never ending inside a UTF-8 character.
std::string FieldText(const std::string& text) {
  if (text.size() <= kListTextField) return text;
  std::size_t end = kListTextField;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

bool WorkBuffers::Allocate(std::int32_t maxPixel) {
  return sourcePicture.Allocate(maxPixel) && outputPicture.Allocate(maxPixel) &&
         scaler.Allocate(maxPixel);
}

double ParseListDouble(std::string_view text) {
  // As "%lf" reads it, but in any locale: the window's locale may use a decimal comma.
  std::string_view rest = SkipBlanks(text);
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  double value = 0.0;
  const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  return result.ec == std::errc() ? value : 0.0;
}

int ParseLeadingInt(std::string_view text) {
  std::string_view rest = SkipBlanks(text);
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  int value = 0;
  const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (result.ec != std::errc()) return 0;
  return negative ? -value : value;
}

FormValues ReadFormValues(const WindowSystem& window) {
  FormValues values;
  const auto take = [&window](ControlId list, std::string& text) {
    if (std::optional<std::string> selected = SelectedListText(window, list)) {
      text = *selected;
    }
  };
  take(ControlId::GammaRedList, values.texts.red);
  take(ControlId::GammaGreenList, values.texts.green);
  take(ControlId::GammaBlueList, values.texts.blue);
  take(ControlId::SaturationList, values.texts.saturation);
  take(ControlId::QualityList, values.texts.quality);
  values.gammaRed = ParseListDouble(FieldText(values.texts.red));
  values.gammaGreen = ParseListDouble(FieldText(values.texts.green));
  values.gammaBlue = ParseListDouble(FieldText(values.texts.blue));
  values.saturation = ParseListDouble(FieldText(values.texts.saturation));
  values.quality = ParseLeadingInt(values.texts.quality);
  // A size list without a selection (a stored index out of range) keeps the default size.
  const std::optional<std::string> size = SelectedListText(window, ControlId::SizeList);
  values.targetWidth = size ? ReadTargetWidth(*size) : kDefaultTargetWidth;
  return values;
}

ListTexts CommentTexts(const ListTexts& selected, bool doGamma, bool doSaido, bool doQuality) {
  ListTexts texts;
  if (doGamma) {
    texts.red = selected.red;
    texts.green = selected.green;
    texts.blue = selected.blue;
  }
  if (doSaido) texts.saturation = selected.saturation;
  if (doQuality) texts.quality = selected.quality;
  return texts;
}

std::string MakeComment(const PictureDate& date, const ListTexts& texts) {
  // A two-digit year alone takes its century by the rule of the card's era: 70 to 99 are 19xx.
  std::string comment =
      date.fullYear > 0
          ? FormatText("%04d/", date.fullYear)
          : std::string(date.year >= 70 ? "19" : "20") + FormatText("%02d/", date.year);
  comment += FormatText("%2d/%2d  ", date.month, date.day);
  comment += FormatText("%2d:%02d:%02d\r\n", date.hour, date.minute, date.second);
  comment += FormatText("R=%s G=%s B=%s S=%s Q=%s  ", FieldText(texts.red).c_str(),
                        FieldText(texts.green).c_str(), FieldText(texts.blue).c_str(),
                        FieldText(texts.saturation).c_str(), FieldText(texts.quality).c_str());
  return comment;
}

namespace {

// The quality of a picture written only because its format changes: none of its options is on.
constexpr char kFormatChangeQuality[] = "95";

void NoteRefusal(PrepareRefusal* refusal, const PictureReadInfo& info) {
  if (refusal == nullptr) return;
  refusal->tooLarge = true;
  refusal->storedWidth = info.storedWidth;
  refusal->storedHeight = info.storedHeight;
  refusal->pixelsNeeded = PixelsToDecode(AsJpegReadInfo(info));
}

// The gamma, and the first reduction step's row pass where the ladder reduces the picture straight
// away, made on each piece of rows as it is decoded, while it is in the cache, rather than in
// passes over a whole picture that no longer fits it: for a picture whose decoded pixels nobody
// looks at before they are corrected. The gamma, a lookup per byte, is the same before a turn
// as after it; the reduction of a picture to be turned is left to the steps after the decode.
class CorrectWhileDecoding final : public DecodedRows {
 public:
  // orientation is the turn the picture is to get, known once its metadata has been read,
  // before the first row.
  CorrectWhileDecoding(const PrepareOptions& options, WorkBuffers& buffers, const int& orientation)
      : options_(options), buffers_(buffers), scaler_(buffers.scaler), orientation_(orientation) {}

  bool Begin(std::int32_t width, std::int32_t height, int scaleEighths) override {
    // Only a picture decoded whole goes straight into the ladder: a reduced decode goes through
    // the antialiasing step first.
    rowsBegun_ = orientation_ == 1 && options_.doResize && options_.targetWidth > 0 && scaleEighths == 8 &&
                 LongSide({width, height}) <= kLadderSourceWidth &&
                 scaler_.BeginReduceToWidth(buffers_.sourcePicture, buffers_.outputPicture, width,
                                            height, options_.targetWidth);
    gammaDone_ = options_.doGamma;
    if (gammaDone_) {
      tables_ = BuildGammaTables(options_.gammaRed, options_.gammaGreen, options_.gammaBlue);
    }
    rowBytes_ = static_cast<std::size_t>(width) * 3;
    return gammaDone_ || rowsBegun_;
  }

  // Where the reduction takes the rows from anywhere, they are decoded into a small buffer that
  // stays in the cache, not into the picture: nothing reads them after its row pass.
  std::uint8_t* PieceRows(std::int32_t /*first*/, std::int32_t count) override {
    return rowsBegun_ ? scaler_.RowsAnywhere(count) : nullptr;
  }

  void Take(std::uint8_t* rows, std::int32_t first, std::int32_t count) override {
    if (gammaDone_) {
      BestGammaKernels().apply(rows, rowBytes_ * static_cast<std::size_t>(count), tables_);
    }
    if (rowsBegun_) scaler_.ReduceRows(rows, first, count);
  }

  bool gammaDone() const { return gammaDone_; }
  bool rowsBegun() const { return rowsBegun_; }

 private:
  const PrepareOptions& options_;
  WorkBuffers& buffers_;
  PictureScaler& scaler_;
  const int& orientation_;
  GammaTables tables_{};
  std::size_t rowBytes_ = 0;
  bool gammaDone_ = false;
  bool rowsBegun_ = false;
};

// The reduced picture in the output: false when the scaler gave none.
bool TakeReduction(PictureSize size, PreparedPicture& prepared) {
  if (size.width <= 0 || size.height <= 0) return false;
  prepared.reduced = true;
  prepared.outputFilled = true;
  prepared.outputWidth = size.width;
  prepared.outputHeight = size.height;
  return true;
}

// The picture as its file stores it, turned upright: the shape every reduced size is computed
// from, whatever the scale decoded.
PictureSize UprightStoredSize(const PictureReadInfo& info, int orientation) {
  if (SwapsAxes(orientation)) return {info.storedHeight, info.storedWidth};
  return {info.storedWidth, info.storedHeight};
}

// The long side of the frame the picture is reduced to; 0 when it is not reduced (no reduction
// asked, or a picture that already fits: it is never enlarged).
int FrameOf(const PrepareOptions& options, PictureSize upright) {
  const bool reduced =
      options.doResize && options.targetWidth > 0 && options.targetWidth < LongSide(upright);
  return reduced ? options.targetWidth : 0;
}

// Whether a picture that is to be turned upright is reduced on its stored axes and turned once
// small: a picture larger than the ladder's start that is reduced, whose antialiasing step then
// works on the rows as stored and leaves far fewer pixels to turn.
bool TurnsAfterReduction(const PrepareOptions& options, const PictureReadInfo& info,
                         int orientation) {
  const PictureSize upright = UprightStoredSize(info, orientation);
  return orientation != 1 && FrameOf(options, upright) > 0 &&
         LongSide(upright) > kLadderSourceWidth;
}

// The reduction of a decoded picture to the frame. A picture larger than the ladder's start is
// brought by the antialiasing step to the frame itself (for a frame of today's sizes) or to the
// ladder's start (for the ladder's), as the stored picture's proportion gives, weighting a
// partial last column or row of a DCT-scaled decode by what it holds. With turnAfter the decoded
// picture is still as stored: the step works on its stored axes and the result is turned.
PictureSize ReduceToFrame(WorkBuffers& buffers, int frame, const PictureReadInfo& info,
                          int orientation, bool turnAfter, ProgressBar& progress) {
  PictureBuffer& source = buffers.sourcePicture;
  const PictureSize upright = UprightStoredSize(info, orientation);
  if (LongSide(upright) > kLadderSourceWidth) {
    const PartialEdges edges = ScaledDecodeEdges(info.storedWidth, info.storedHeight,
                                                 info.scaleEighths, turnAfter ? 1 : orientation);
    PictureSize start = FittedSize(upright, std::max(frame, kLadderSourceWidth));
    if (turnAfter && SwapsAxes(orientation)) std::swap(start.width, start.height);
    // The decode's sides are rounded up from the stored ones: never below the proportion's by
    // more than a rounding, which the start then takes.
    start.width = std::min(start.width, source.width());
    start.height = std::min(start.height, source.height());
    const bool partial = edges.x.eighths != 8 || edges.y.eighths != 8;
    if ((partial || start.width != source.width() || start.height != source.height()) &&
        !buffers.scaler.ReduceAntialiased(source, start, edges)) {
      return {};
    }
    // The output's area is free until the ladder fills it.
    if (turnAfter && !TurnUpright(source, orientation, buffers.outputPicture)) return {};
  }
  return buffers.scaler.ReduceToWidth(source, buffers.outputPicture, frame, progress, upright);
}

// Gamma, then the reduction or a plain copy into the output, less what CorrectWhileDecoding did.
// False when the picture is beyond the scaler.
bool CorrectAndReduce(const PrepareOptions& options, WorkBuffers& buffers, ProgressBar& progress,
                      const CorrectWhileDecoding& decoded, const PictureReadInfo& info,
                      int orientation, bool turnAfter, PreparedPicture& prepared) {
  PictureBuffer& source = buffers.sourcePicture;
  PictureBuffer& output = buffers.outputPicture;
  if (decoded.rowsBegun()) {
    return TakeReduction(
        buffers.scaler.FinishReduceToWidth(source, output, options.targetWidth, progress),
        prepared);
  }
  if (options.doGamma && !decoded.gammaDone()) {
    ApplyGammaToPicture(source,
                        BuildGammaTables(options.gammaRed, options.gammaGreen, options.gammaBlue));
  }
  if (const int frame = FrameOf(options, UprightStoredSize(info, orientation)); frame > 0) {
    return TakeReduction(ReduceToFrame(buffers, frame, info, orientation, turnAfter, progress),
                         prepared);
  }
  // A write half that only copies the file's bytes never reads the output's pixels.
  if (options.willReencode) {
    const std::size_t bytes = static_cast<std::size_t>(source.width()) *
                              static_cast<std::size_t>(source.height()) * 3;
    std::memcpy(output.pixels(), source.pixels(), bytes);
  }
  prepared.reduced = false;
  prepared.outputFilled = options.willReencode;
  prepared.outputWidth = source.width();
  prepared.outputHeight = source.height();
  return true;
}

}  // namespace

std::optional<PreparedPicture> PreparePicture(const std::string& sourcePath,
                                              const PictureDate& date,
                                              const PrepareOptions& options,
                                              WorkBuffers& buffers, UserMessages& messages,
                                              ProgressBar& progress,
                                              const std::function<void(int)>& afterDecode,
                                              PrepareRefusal* refusal) {
  PictureBuffer& source = buffers.sourcePicture;
  // A picture of another format than JPEG is never copied: its pixels are always encoded.
  PrepareOptions effective = options;
  if (SniffPictureFormat(sourcePath) != PictureFormat::Jpeg) effective.willReencode = true;
  PictureReadOptions read;
  read.upright = options.autoRotate;
  // The XMP and the ICC profile are read only for the write half that carries them.
  read.segments = options.keepExif ? HeadSegmentsWanted{} : kExifOnly;
  if (options.doResize && options.targetWidth > 0) {
    // The smallest decode the antialiasing step can still bring to the frame, or to the ladder's
    // start; a picture whose long side is at most that is decoded in full as before.
    read.minimumLongSide = std::max(options.targetWidth, kLadderSourceWidth);
  }
  if (!effective.willReencode) {
    // A picture that is not reduced is only copied: its decode need only prove it readable.
    read.smallestScaleUpToLongSide =
        options.doResize && options.targetWidth > 0 ? options.targetWidth : INT_MAX;
  }
  int orientation = 1;
  read.beforeDecode = [&orientation, &options](int exifOrientation) {
    orientation = options.autoRotate ? exifOrientation : 1;
  };
  CorrectWhileDecoding streamed(effective, buffers, orientation);
  if (!afterDecode && !options.decodeOnly) read.rows = &streamed;
  PictureReadInfo info;
  PictureMetadata metadata;
  const bool wantMetadata = options.autoRotate || options.keepExif;
  switch (ReadPictureFile(sourcePath, source, read, messages, &info,
                          wantMetadata ? &metadata : nullptr)) {
    case PictureReadResult::Loaded:
      break;
    case PictureReadResult::TooLarge:
      // One picture too large for the buffers must not make the rest of the card unconvertible.
      // A caller that takes the refusal explains it in its own words; the window's message names
      // the file, its size and the MaxPixel that would take it.
      if (refusal != nullptr) {
        ShowFormattedMessage(messages, kTooLargeMessage);
      } else {
        ShowTooLargeMessage(messages, sourcePath, AsJpegReadInfo(info));
      }
      NoteRefusal(refusal, info);
      return std::nullopt;
    case PictureReadResult::OpenFailed:
      if (refusal != nullptr) refusal->openError = info.openError;
      return std::nullopt;  // the reader has shown its message
    case PictureReadResult::Damaged:
      if (refusal != nullptr) refusal->reason = info.problem;
      return std::nullopt;
  }
  if (source.width() <= 0 || source.height() <= 0) return std::nullopt;

  PreparedPicture prepared;
  prepared.sourcePath = sourcePath;
  prepared.date = date;
  prepared.options = options;
  prepared.format = info.format;
  prepared.fromDamagedData = info.warnings > 0;
  prepared.warnings = std::move(metadata.warnings);
  if (prepared.fromDamagedData && !info.problem.empty()) prepared.warnings.push_back(info.problem);
  const PictureSize upright = UprightStoredSize(info, orientation);
  if (!effective.willReencode && FrameOf(options, upright) == 0) {
    // The byte copy: the decode at the smallest scale proved the file readable, and its pixels
    // are neither turned nor shown.
    prepared.sourceWidth = prepared.outputWidth = upright.width;
    prepared.sourceHeight = prepared.outputHeight = upright.height;
    if (options.keepExif) prepared.metadata = std::move(metadata.segments);
    return prepared;
  }
  if (options.decodeOnly) {
    prepared.sourceWidth = prepared.outputWidth = source.width();
    prepared.sourceHeight = prepared.outputHeight = source.height();
    return prepared;
  }
  const bool turnAfter = TurnsAfterReduction(options, info, orientation);
  if (orientation != 1) {
    // The output's area is free until the reduction or the copy fills it.
    if (!turnAfter && !TurnUpright(source, orientation, buffers.outputPicture)) {
      return std::nullopt;
    }
    prepared.uprighted = true;
  }
  const bool swapped = turnAfter && SwapsAxes(orientation);
  prepared.sourceWidth = swapped ? source.height() : source.width();
  prepared.sourceHeight = swapped ? source.width() : source.height();
  if (options.keepExif) prepared.metadata = std::move(metadata.segments);
  if (afterDecode) afterDecode(turnAfter ? orientation : 1);
  if (!CorrectAndReduce(effective, buffers, progress, streamed, info, orientation, turnAfter,
                        prepared)) {
    return std::nullopt;
  }
  return prepared;
}

namespace {

// The byte copy: false (message shown) when the source cannot be read or the copy not made.
bool CopyPictureFile(const PreparedPicture& prepared, const std::string& outputPath,
                     FileSystem& files, UserMessages& messages) {
  // In pieces, not through memory: a file of any size named .jpg costs no more than a picture.
  const NewFileResult result = files.CopyToNewFile(prepared.sourcePath, outputPath);
  if (result == NewFileResult::SourceUnreadable) {
    ShowFormattedMessage(messages, "JPEGファイル【%s】を読み込めませんでした",
                         prepared.sourcePath.c_str());
    return false;
  }
  if (result != NewFileResult::Written) {
    ShowFormattedMessage(messages, kCreateFileMessage, outputPath.c_str());
    return false;
  }
  return true;
}

class NoProgress final : public ProgressBar {
 public:
  void SetProgressRange(int) override {}
  void SetProgressPosition(int) override {}
};

// The window reads the options again for the write half: one turned on after a prepare half that
// expected a byte copy finds the output area empty, and the picture is prepared again, as it was
// asked then (the preview has since decoded its own picture into sourcePicture). False, with the
// message shown, when the file can no longer be read as it was.
bool FillOutputLeftForACopy(const PreparedPicture& prepared, WorkBuffers& buffers,
                            UserMessages& messages) {
  if (prepared.outputFilled) return true;
  PrepareOptions options = prepared.options;
  options.willReencode = true;
  NoProgress progress;
  const std::optional<PreparedPicture> again =
      PreparePicture(prepared.sourcePath, prepared.date, options, buffers, messages, progress, {});
  if (!again) return false;
  if (again->outputWidth == prepared.outputWidth && again->outputHeight == prepared.outputHeight) {
    return true;
  }
  ShowFormattedMessage(messages, "JPEGファイル【%s】を読み込めませんでした",
                       prepared.sourcePath.c_str());
  return false;
}

}  // namespace

WriteResult WritePicture(const PreparedPicture& prepared, const std::string& outputPath,
                         const WriteOptions& options, WorkBuffers& buffers, FileSystem& files,
                         UserMessages& messages, const StatusCallback& status,
                         std::vector<std::string>* warnings) {
  const auto show = [&status](const std::string& text) {
    if (status) status(text);
  };
  PictureBuffer& output = buffers.outputPicture;
  InitPictureHeader(output.header, prepared.outputWidth, prepared.outputHeight, 24);

  const bool noOption =
      !options.doGamma && !options.doSaido && !options.doQuality && !prepared.reduced;
  const bool copy = noOption && prepared.format == PictureFormat::Jpeg;
  // Written only for its change of format: the quality that keeps the picture as it was.
  ListTexts texts = options.texts;
  if (noOption && !copy) texts.quality = kFormatChangeQuality;
  WriteResult result = WriteResult::Failed;
  if (copy) {
    show("コピー中");
    if (CopyPictureFile(prepared, outputPath, files, messages)) {
      result = WriteResult::Copied;
    }
  } else if (FillOutputLeftForACopy(prepared, buffers, messages)) {
    const std::string comment = MakeComment(prepared.date, texts);
    if (options.doSaido) {
      show("彩度変換中");
      ApplySaturationToPicture(output, ParseListDouble(FieldText(options.texts.saturation)));
    }
    show("画像出力中");
    std::optional<KeptMetadata> kept;
    if (options.keepExif && prepared.metadata) {
      // A HEIF's pixels are upright by its container, whatever its EXIF says.
      const bool upright = prepared.uprighted || prepared.format != PictureFormat::Jpeg;
      const MetadataWarnings left;
      kept.emplace(*prepared.metadata, KeptMetadataOptions{prepared.outputWidth,
                                                           prepared.outputHeight, upright,
                                                           options.keepLocation});
      if (warnings != nullptr) {
        warnings->insert(warnings->end(), left.lines().begin(), left.lines().end());
      }
    }
    const std::vector<JpegSegment> segments = kept ? kept->segments() : std::vector<JpegSegment>{};
    if (WriteJpegFile(outputPath, ParseLeadingInt(texts.quality), output.header,
                      output.pixels(), comment, segments, messages)) {
      result = WriteResult::Converted;
    }
  }

  // Only a file that was written takes the source's times: a name taken by another file keeps its own.
  if (result != WriteResult::Failed) {
    if (const std::optional<FileTimes> times = files.GetFileTimes(prepared.sourcePath)) {
      files.SetFileTimes(outputPath, *times);
    }
  }
  return result;
}

}  // namespace kob
