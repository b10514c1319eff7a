// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "picture/jpeg_reader.h"
#include "picture/picture_buffer.h"
#include "platform/file_system.h"

namespace kob {

// Decodes the preview's picture on a thread of its own, so that the window's event loop never
// waits on a picture. Only the latest request is decoded: one made while a decode is under way
// replaces any that waits, and the result of a request that was replaced is dropped.
class PreviewLoader {
 public:
  struct Request {
    std::string path;
    bool autoRotate = false;  // decode it upright as its EXIF Orientation says
  };
  struct Result {
    std::uint64_t serial = 0;  // of the request, as Load returned it
    std::string path;
    int orientation = 1;  // the picture's EXIF Orientation, as the preview samples it
    JpegReadResult read = JpegReadResult::OpenFailed;
    JpegReadInfo info;  // what the file's header said (for TooLarge, the size refused)
    // The picture area now holds what the decode left: the picture, or nothing (0 x 0) after
    // damaged data; otherwise it was left as it was.
    bool replaced = false;
    std::vector<std::string> messages;  // what the decode would have shown, in order
    // The file as it was decoded; none when it was replaced while it was read, so that a
    // deletion of what the pane shows removes that file or nothing.
    std::optional<FileIdentity> identity;
  };

  // ready runs on the loader's thread when a result can be taken; translate (any thread) gives
  // a message text in the window's language. files is used on the loader's thread.
  PreviewLoader(const FileSystem& files, std::function<void()> ready,
                std::function<std::string(const char*)> translate);
  ~PreviewLoader();
  PreviewLoader(const PreviewLoader&) = delete;
  PreviewLoader& operator=(const PreviewLoader&) = delete;

  // The loader's picture area, as large as the window's; false if the memory cannot be had.
  bool Allocate(std::int32_t maxPixel);
  // Asks for a decode; the serial of the request.
  std::uint64_t Load(Request request);
  // The result of the latest request once it is decoded, its picture (when replaced) swapped
  // into picture, of the same capacity; nullopt while it is under way or was taken already.
  std::optional<Result> Take(PictureBuffer& picture);
  // A request is waiting, being decoded or its result not yet taken.
  bool busy() const;

 private:
  void Decode(std::stop_token stop);

  const FileSystem& files_;
  std::function<void()> ready_;
  std::function<std::string(const char*)> translate_;
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  PictureBuffer decoding_;
  std::optional<Request> waiting_;
  std::uint64_t latest_ = 0;      // the serial of the latest request
  bool decodingNow_ = false;
  std::optional<Result> done_;
  std::jthread thread_;
};

}  // namespace kob
