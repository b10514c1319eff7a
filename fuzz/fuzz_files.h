// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

// What the harnesses share: the file each hands its input to (the readers take only paths), a
// check that ends the run when a promise is broken, and messages that are only counted.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "platform/user_messages.h"

namespace kob::fuzz {

// The readers' and the conversion's sizes, as a run with the default settings asks for them.
constexpr std::int32_t kCapacity = 1024 * 768;  // pixels: the default MaxPixel
constexpr int kLadderSourceWidth = 1024;        // the conversion's smallest reduced decode
constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 240;

inline void Check(bool holds) {
  if (!holds) abort();
}

class SilentMessages : public UserMessages {
 public:
  void ShowMessage(const std::string&) override { ++messages; }
  void SetPointer(PointerShape) override {}
  int messages = 0;
};

// A path name in a folder of its own, made on a memory file system when there is one, removed
// with the folder when the fuzzer ends. For one file per harness: the first call fixes it.
inline const std::string& FuzzFilePath(const char* harness, const char* name) {
  static std::string folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              "/kob-" + harness + "-fuzz-XXXXXX";
  static std::string file = name;
  static const std::string path = [] {
    if (mkdtemp(folder.data()) == nullptr) abort();
    std::atexit([] {
      unlink((folder + "/" + file).c_str());
      rmdir(folder.c_str());
    });
    return folder + "/" + file;
  }();
  return path;
}

// What a reader's result promises of the picture and the messages, for a file that is there.
inline void CheckReadResult(JpegReadResult result, const PictureBuffer& picture,
                            const SilentMessages& messages, std::int64_t capacity) {
  switch (result) {
    case JpegReadResult::Loaded:
      Check(picture.width() > 0 && picture.height() > 0);
      Check(static_cast<std::int64_t>(picture.width()) * picture.height() <= capacity);
      Check(messages.messages == 0);
      break;
    case JpegReadResult::TooLarge:
      Check(messages.messages == 0);
      break;
    case JpegReadResult::OpenFailed:
      abort();
    case JpegReadResult::Damaged:
      Check(messages.messages == 1);
      break;
  }
}

// The picture every input is decoded into, taken once as a run takes it.
inline PictureBuffer& FuzzPicture() {
  static PictureBuffer picture = [] {
    PictureBuffer buffer;
    if (!buffer.Allocate(kCapacity)) abort();
    return buffer;
  }();
  return picture;
}

// The input written to that file.
inline void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Check(out.good());
}

}  // namespace kob::fuzz
