// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/preview_loader.h"

#include <utility>

#include "batch/preview_decode.h"
#include "platform/user_messages.h"

namespace kob {

PreviewLoader::PreviewLoader(const FileSystem& files, std::function<void()> ready,
                             std::function<std::string(const char*)> translate)
    : files_(files),
      ready_(std::move(ready)),
      translate_(std::move(translate)),
      thread_([this](std::stop_token stop) { Decode(stop); }) {}

PreviewLoader::~PreviewLoader() {
  thread_.request_stop();
  wake_.notify_all();
  thread_ = std::jthread();  // joins before the members it uses go
}

bool PreviewLoader::Allocate(std::int32_t maxPixel) {
  std::unique_lock lock(mutex_);
  // A decode under way or done holds a picture of the old capacity: waited for and dropped.
  waiting_.reset();
  wake_.wait(lock, [this] { return !decodingNow_; });
  done_.reset();
  return decoding_.Allocate(maxPixel);
}

std::uint64_t PreviewLoader::Load(Request request) {
  const std::lock_guard lock(mutex_);
  waiting_ = std::move(request);
  done_.reset();
  wake_.notify_all();
  return ++latest_;
}

std::optional<PreviewLoader::Result> PreviewLoader::Take(PictureBuffer& picture) {
  const std::lock_guard lock(mutex_);
  if (!done_ || done_->serial != latest_) return std::nullopt;
  if (done_->replaced) std::swap(picture, decoding_);
  std::optional<Result> result = std::move(done_);
  done_.reset();
  return result;
}

bool PreviewLoader::busy() const {
  const std::lock_guard lock(mutex_);
  return waiting_.has_value() || decodingNow_ || done_.has_value();
}

void PreviewLoader::Decode(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, stop, [this] { return waiting_.has_value(); });
    if (stop.stop_requested()) return;
    Request request = std::move(*waiting_);
    waiting_.reset();
    const std::uint64_t serial = latest_;
    decodingNow_ = true;
    lock.unlock();

    Result result;
    result.serial = serial;
    result.path = request.path;
    KeptMessages messages(result.messages, translate_);
    // Any size but 0 x 0, so that damaged data found after the first pixels shows as the empty
    // area the decoder leaves.
    InitPictureHeader(decoding_.header, 1, 1, 24);
    result.identity = files_.IdentifyFile(request.path);
    result.read = DecodePreviewPicture(request.path, request.autoRotate, decoding_, messages,
                                       result.orientation, &result.info);
    // A file replaced while it was read shows no one file: it is deleted by no answer.
    if (files_.IdentifyFile(request.path) != result.identity) result.identity.reset();
    result.replaced = result.read == JpegReadResult::Loaded ||
                      (result.read == JpegReadResult::Damaged && decoding_.width() == 0);

    lock.lock();
    decodingNow_ = false;
    wake_.notify_all();
    // A newer request is decoded next; this one's picture is of no use.
    if (waiting_ || serial != latest_) continue;
    done_ = std::move(result);
    lock.unlock();
    if (ready_) ready_();
    lock.lock();
  }
}

}  // namespace kob
