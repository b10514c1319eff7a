// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/source_list.h"
#include "picture/jpeg_segments.h"
#include "picture/picture_buffer.h"
#include "picture/picture_metadata.h"
#include "picture/scaler.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/progress_bar.h"
#include "platform/user_messages.h"
#include "platform/window_system.h"

namespace kob {

// The pixel areas one conversion works in, taken once. The window has one set (its
// sourcePicture also feeds the preview); kob-batch one per thread.
struct WorkBuffers {
  PictureBuffer sourcePicture;
  PictureBuffer outputPicture;
  PictureScaler scaler;
  // Two areas of maxPixel pixels and the scaler's planes; false if the memory cannot be had.
  bool Allocate(std::int32_t maxPixel);
};

// The texts of the five lists as the comment records them; a list without a selection keeps
// its default.
struct ListTexts {
  std::string red = "1.00";
  std::string green = "1.00";
  std::string blue = "1.00";
  std::string saturation = "1.00";
  std::string quality = "75";
};

// The selected lines of the form's lists, read at the moment a step needs them.
struct FormValues {
  ListTexts texts;         // the selected texts, defaults where a list has no selection
  double gammaRed = 1.0;   // the gamma texts read with "%lf"
  double gammaGreen = 1.0;
  double gammaBlue = 1.0;
  double saturation = 1.0;
  int quality = 75;        // the leading digits of the quality text
  int targetWidth = 640;   // the leading number of the size line; 640 without a selection
};
FormValues ReadFormValues(const WindowSystem& window);

// The five texts of the comment: a text comes from the lists only when its option is on.
ListTexts CommentTexts(const ListTexts& selected, bool doGamma, bool doSaido, bool doQuality);

// The comment segment's bytes: "1997/ 8/13  13:05:09\r\nR=1.10 G=1.00 B=0.95 S=1.00 Q=75  ".
// Each text is cut to 31 bytes as the program's 32-byte fields hold.
std::string MakeComment(const PictureDate& date, const ListTexts& texts);

// "%lf" of a list text (0 when it holds no number) and the leading integer of one.
double ParseListDouble(std::string_view text);
int ParseLeadingInt(std::string_view text);

// The longest side the size ladder was made for. A larger picture reduced to a size of the ladder
// is decoded at the smallest DCT scale whose long side is still at least this and brought to
// exactly this long side by the antialiasing reduction before the ladder; one reduced to a larger
// size (1024x768 and up) at the smallest scale at least as large as that size, and brought
// straight to it.
inline constexpr int kLadderSourceWidth = 1024;

struct PrepareOptions {
  bool doGamma = false;
  double gammaRed = 1.0;
  double gammaGreen = 1.0;
  double gammaBlue = 1.0;
  bool doResize = false;
  int targetWidth = 640;    // the long side of the size's 4:3 frame: a portrait's height
  bool autoRotate = false;  // turn the picture upright as its EXIF Orientation says
  bool keepExif = false;    // keep the source's EXIF, XMP and ICC segments for the write half
  // Decode as the conversion would (same scale, same capacity test) and do nothing else: what a
  // dry run needs to know whether the picture can be converted.
  bool decodeOnly = false;
  // The write half encodes the pixels (gamma, saturation or quality is on). When it is off and
  // the picture is not reduced, the write half copies the file's bytes and the output area is
  // left as it was.
  bool willReencode = true;
};

// Why the prepare half refused a picture, for a caller that explains more than the message.
struct PrepareRefusal {
  bool tooLarge = false;            // more pixels to decode than the buffers hold
  std::int32_t storedWidth = 0;     // the picture's size in its file
  std::int32_t storedHeight = 0;
  std::int64_t pixelsNeeded = 0;    // what the decode would have needed
  // Why a picture could not be read, in the decoder's words, for the caller to tell with the
  // picture's name after the message; empty when it was read or no reason is known.
  std::string reason;
  int openError = 0;  // the errno of a picture that could not be opened (vanished, no access)
};

// What the prepare half leaves for the write half, kept together with the picture's own path
// and date so that a rescan in between can never write it under another picture's name.
struct PreparedPicture {
  std::string sourcePath;
  PictureDate date;
  // A JPEG's bytes may be copied; a picture of another format is always encoded, at quality 95
  // when no option asks for a change.
  PictureFormat format = PictureFormat::Jpeg;
  std::int32_t sourceWidth = 0;
  std::int32_t sourceHeight = 0;
  bool reduced = false;
  std::int32_t outputWidth = 0;  // the size the output header gets
  std::int32_t outputHeight = 0;
  bool uprighted = false;  // the pixels were turned as the EXIF Orientation said
  // The decoder warned (data that ended early, ...): part of the picture may be made up.
  bool fromDamagedData = false;
  // What was left out of the picture's metadata or made up of its pixels, one reason each, for
  // the caller to tell with the picture's name: nothing below it writes to standard error.
  std::vector<std::string> warnings;
  // The source's metadata segments, read when PrepareOptions::keepExif asked for them.
  std::optional<JpegHeadSegments> metadata;
  // buffers.outputPicture holds the pixels to encode: false when the prepare half expected a
  // byte copy. An option turned on before the write half then has it prepared again, as asked.
  bool outputFilled = false;
  PrepareOptions options;  // as the prepare half was asked
};

// The prepare half: full-quality decode into buffers.sourcePicture (at a reduced DCT scale for a
// picture larger than kLadderSourceWidth that is reduced), the turn upright when asked, gamma in
// place, then a reduction or a plain copy into buffers.outputPicture. A picture that is not
// reduced, where the write half will only copy the file's bytes (PrepareOptions::willReencode
// off), is decoded at the smallest DCT scale to prove it readable and left at that, not turned,
// without afterDecode; the output area is left as it was. afterDecode (may be empty)
// runs right after a successful decode and turn, before the gamma, so the window can show the
// picture: it is given the EXIF orientation the pixels still need (1 once turned; a large
// picture that is reduced is turned only after its first reduction). nullopt when the picture cannot be converted: the message has been shown (for a
// picture larger than the buffers, "このサイズの画像ファイルはサポートしていません" here, with the
// line that names the file unless refusal is given, which then says so for the caller to explain)
// and nothing is to be written.
std::optional<PreparedPicture> PreparePicture(const std::string& sourcePath,
                                              const PictureDate& date,
                                              const PrepareOptions& options,
                                              WorkBuffers& buffers, UserMessages& messages,
                                              ProgressBar& progress,
                                              const std::function<void(int)>& afterDecode,
                                              PrepareRefusal* refusal = nullptr);

struct WriteOptions {
  bool doGamma = false;
  bool doSaido = false;
  bool doQuality = false;
  ListTexts texts;          // the comment's texts, as CommentTexts gives them
  // A re-encoded file carries the prepared picture's metadata segments after the comment.
  bool keepExif = false;
  // With them the GPS data and the XMP's place names; without, they are left out.
  bool keepLocation = false;
};

enum class WriteResult {
  Copied,     // a byte copy of the source, with its times
  Converted,  // a new JPEG file with the comment, with the source's times
  Failed,     // nothing written, the message shown
};

// The status label's texts during a write: "コピー中", "彩度変換中", "画像出力中".
using StatusCallback = std::function<void(const std::string&)>;

// The write half: a byte copy when no option applies and the picture was not reduced, else
// saturation on buffers.outputPicture and the JPEG encode; the new file gets the source's times.
// Never replaces a file; nothing partial stays behind. Kept EXIF that cannot be carried over is
// left out, its reason added to warnings where given.
WriteResult WritePicture(const PreparedPicture& prepared, const std::string& outputPath,
                         const WriteOptions& options, WorkBuffers& buffers, FileSystem& files,
                         UserMessages& messages, const StatusCallback& status,
                         std::vector<std::string>* warnings = nullptr);

}  // namespace kob
