// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "batch/conversion.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

#include "batch/too_large_message.h"
#include "picture/colour.h"
#include "picture/exif_metadata.h"
#include "picture/format_text.h"
#include "picture/gamma_kernels.h"
#include "picture/jpeg_reader.h"
#include "picture/jpeg_writer.h"
#include "picture/orientation.h"
#include "platform/new_file.h"

namespace kob {

namespace {

constexpr int kCopyPauseMilliseconds = 300;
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
  std::string comment = date.year >= 70 ? "19" : "20";
  comment += FormatText("%02d/%2d/%2d  ", date.year, date.month, date.day);
  comment += FormatText("%2d:%02d:%02d\r\n", date.hour, date.minute, date.second);
  comment += FormatText("R=%s G=%s B=%s S=%s Q=%s  ", FieldText(texts.red).c_str(),
                        FieldText(texts.green).c_str(), FieldText(texts.blue).c_str(),
                        FieldText(texts.saturation).c_str(), FieldText(texts.quality).c_str());
  return comment;
}

namespace {

// The EXIF Orientation when the picture is to be turned, else 1; and the segments to keep.
struct SourceMetadata {
  int orientation = 1;
  std::optional<JpegHeadSegments> kept;
};

}  // namespace

int ReadOrientation(const std::string& path) {
  const std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(path);
  return head && !head->exif.empty() ? ReadExifInfo(head->exif).orientation : 1;
}

namespace {

SourceMetadata ReadSourceMetadata(const std::string& sourcePath, const PrepareOptions& options) {
  SourceMetadata metadata;
  if (!options.autoRotate && !options.keepExif) return metadata;
  std::optional<JpegHeadSegments> head = ReadJpegHeadSegments(sourcePath);
  if (!head) return metadata;  // the decode reports what is wrong with the file
  if (options.autoRotate && !head->exif.empty()) {
    metadata.orientation = ReadExifInfo(head->exif).orientation;
  }
  if (options.keepExif) metadata.kept = std::move(head);
  return metadata;
}

void NoteRefusal(PrepareRefusal* refusal, const JpegReadInfo& info) {
  if (refusal == nullptr) return;
  refusal->tooLarge = true;
  refusal->storedWidth = info.storedWidth;
  refusal->storedHeight = info.storedHeight;
  refusal->pixelsNeeded = PixelsToDecode(info);
}

// The gamma, and the first reduction step's row pass where the ladder reduces the picture straight
// away, made on each piece of rows as it is decoded, while it is in the cache, rather than in
// passes over a whole picture that no longer fits it: for a picture that is not turned and
// whose decoded pixels nobody looks at before they are corrected.
class CorrectWhileDecoding final : public DecodedRows {
 public:
  CorrectWhileDecoding(const PrepareOptions& options, WorkBuffers& buffers)
      : options_(options), buffers_(buffers), scaler_(buffers.scaler) {}

  bool Begin(std::int32_t width, std::int32_t height) override {
    rowsBegun_ = options_.doResize && options_.targetWidth > 0 && width <= kLadderSourceWidth &&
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

// Gamma, then the reduction (through the antialiasing step for a picture wider than the ladder's
// start) or a plain copy into the output, less what CorrectWhileDecoding did. False when the
// picture is beyond the scaler.
bool CorrectAndReduce(const PrepareOptions& options, WorkBuffers& buffers, ProgressBar& progress,
                      const CorrectWhileDecoding& decoded, PreparedPicture& prepared) {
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
  if (options.doResize && options.targetWidth > 0 && options.targetWidth < source.width()) {
    if (source.width() > kLadderSourceWidth &&
        !buffers.scaler.ReduceAntialiased(source, kLadderSourceWidth)) {
      return false;
    }
    return TakeReduction(
        buffers.scaler.ReduceToWidth(source, output, options.targetWidth, progress), prepared);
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
                                              const std::function<void()>& afterDecode,
                                              PrepareRefusal* refusal) {
  PictureBuffer& source = buffers.sourcePicture;
  SourceMetadata metadata = ReadSourceMetadata(sourcePath, options);
  JpegReadOptions read;
  if (options.doResize && options.targetWidth > 0) {
    // The smallest decode the antialiasing step can still bring to the ladder's start; a picture
    // at most that wide is decoded in full as before.
    read.minimumWidth = kLadderSourceWidth;
    read.axesSwapped = SwapsAxes(metadata.orientation);
  }
  CorrectWhileDecoding streamed(options, buffers);
  if (!afterDecode && !options.decodeOnly && metadata.orientation == 1) read.rows = &streamed;
  JpegReadInfo info;
  switch (ReadJpegFile(sourcePath, source, read, messages, &info)) {
    case JpegReadResult::Loaded:
      break;
    case JpegReadResult::TooLarge:
      // One picture too large for the buffers must not make the rest of the card unconvertible.
      // A caller that takes the refusal explains it in its own words; the window's message names
      // the file, its size and the MaxPixel that would take it.
      if (refusal != nullptr) {
        ShowFormattedMessage(messages, kTooLargeMessage);
      } else {
        ShowTooLargeMessage(messages, sourcePath, info);
      }
      NoteRefusal(refusal, info);
      return std::nullopt;
    case JpegReadResult::OpenFailed:
    case JpegReadResult::Damaged:
      return std::nullopt;  // the reader has shown its message
  }
  if (source.width() <= 0 || source.height() <= 0) return std::nullopt;

  PreparedPicture prepared;
  prepared.sourcePath = sourcePath;
  prepared.date = date;
  prepared.options = options;
  prepared.fromDamagedData = info.warnings > 0;
  if (options.decodeOnly) {
    prepared.sourceWidth = prepared.outputWidth = source.width();
    prepared.sourceHeight = prepared.outputHeight = source.height();
    return prepared;
  }
  if (metadata.orientation != 1) {
    // The output's area is free until the reduction or the copy fills it.
    if (!TurnUpright(source, metadata.orientation, buffers.outputPicture)) return std::nullopt;
    prepared.uprighted = true;
  }
  prepared.sourceWidth = source.width();
  prepared.sourceHeight = source.height();
  prepared.metadata = std::move(metadata.kept);
  if (afterDecode) afterDecode();
  if (!CorrectAndReduce(options, buffers, progress, streamed, prepared)) {
    return std::nullopt;
  }
  return prepared;
}

namespace {

// The byte copy: false (message shown) when the source cannot be read or the copy not made.
bool CopyPictureFile(const PreparedPicture& prepared, const std::string& outputPath,
                     const WriteOptions& options, FileSystem& files, UserMessages& messages,
                     Clock& clock) {
  // In pieces, not through memory: a file of any size named .jpg costs no more than a picture.
  const NewFileResult result = files.CopyToNewFile(prepared.sourcePath, outputPath);
  if (result == NewFileResult::SourceUnreadable) {
    ShowFormattedMessage(messages, "JPEGファイル【%s】を読み込めませんでした",
                         prepared.sourcePath.c_str());
    return false;
  }
  if (options.copyPause) clock.Pause(kCopyPauseMilliseconds);
  if (result != NewFileResult::Written) {
    ShowFormattedMessage(messages, "J６iファイル【%s】を作成できませんでした", outputPath.c_str());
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

// The source's segments as the new file carries them: the EXIF made to fit the new pixels (their
// size, upright, no thumbnail of the uncorrected picture), then XMP and the ICC profile as they
// were.
struct KeptSegments {
  std::vector<std::uint8_t> exif;  // "Exif\0\0" and the structure
  std::vector<JpegSegment> segments;
};

KeptSegments KeepSegments(const PreparedPicture& prepared) {
  constexpr int kApp1 = 0xE1;
  constexpr int kApp2 = 0xE2;
  constexpr char kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
  KeptSegments kept;
  if (!prepared.metadata) return kept;
  const JpegHeadSegments& source = *prepared.metadata;
  if (!source.exif.empty()) {
    const std::vector<std::uint8_t> tiff = MakeKeptExif(source.exif, prepared.outputWidth,
                                                        prepared.outputHeight, prepared.uprighted);
    if (!tiff.empty()) {
      kept.exif.assign(std::begin(kExifId), std::end(kExifId));
      kept.exif.insert(kept.exif.end(), tiff.begin(), tiff.end());
      kept.segments.push_back({kApp1, kept.exif});
    }
  }
  if (!source.xmp.empty()) kept.segments.push_back({kApp1, source.xmp});
  for (const std::vector<std::uint8_t>& icc : source.icc) kept.segments.push_back({kApp2, icc});
  return kept;
}

}  // namespace

WriteResult WritePicture(const PreparedPicture& prepared, const std::string& outputPath,
                         const WriteOptions& options, WorkBuffers& buffers, FileSystem& files,
                         UserMessages& messages, const StatusCallback& status, Clock& clock) {
  const auto show = [&status](const std::string& text) {
    if (status) status(text);
  };
  PictureBuffer& output = buffers.outputPicture;
  InitPictureHeader(output.header, prepared.outputWidth, prepared.outputHeight, 24);

  const bool copy =
      !options.doGamma && !options.doSaido && !options.doQuality && !prepared.reduced;
  WriteResult result = WriteResult::Failed;
  if (copy) {
    show("コピー中");
    if (CopyPictureFile(prepared, outputPath, options, files, messages, clock)) {
      result = WriteResult::Copied;
    }
  } else if (FillOutputLeftForACopy(prepared, buffers, messages)) {
    const std::string comment = MakeComment(prepared.date, options.texts);
    if (options.doSaido) {
      show("彩度変換中");
      ApplySaturationToPicture(output, ParseListDouble(FieldText(options.texts.saturation)));
    }
    show("画像出力中");
    const KeptSegments kept = options.keepExif ? KeepSegments(prepared) : KeptSegments{};
    if (WriteJpegFile(outputPath, ParseLeadingInt(options.texts.quality), output.header,
                      output.pixels(), comment, kept.segments, messages)) {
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
