// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/preview_pane.h"

#include <cstring>

#include <QPainter>

#include "picture/preview_renderer.h"

namespace kob {

PreviewPane::PreviewPane(QWidget* parent)
    : QFrame(parent),
      image_(PreviewRenderer::kWidth, PreviewRenderer::kHeight, QImage::Format_BGR888) {
  setFrameStyle(QFrame::Box | QFrame::Sunken);  // the etched look: two lines of one pixel
  setLineWidth(1);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The pane paints all of itself, so drawing it never makes the form repaint beneath it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

QRect PreviewPane::PreviewRectangle() const {
  // The platform's rectangles exclude right and bottom: left + 2 .. right - 3.
  const QRect client = rect();
  const int left = client.left() + 2;
  const int top = client.top() + 2;
  const int right = client.left() + client.width() - 3;
  const int bottom = client.top() + client.height() - 3;
  return QRect(left, top, right - left, bottom - top);
}

void PreviewPane::DrawPicture(const BitmapInfoHeader& header, const std::uint8_t* pixels) {
  showing_ = pixels != nullptr && header.biWidth > 0 && header.biHeight > 0;
  if (showing_) {
    const QSize size(header.biWidth, header.biHeight);
    if (image_.size() != size) image_ = QImage(size, QImage::Format_BGR888);
    // The bytes are already blue, green, red: only the row order turns over.
    const auto rowBytes = static_cast<std::size_t>(header.biWidth) * 3;
    for (int y = 0; y < header.biHeight; ++y) {
      std::memcpy(image_.scanLine(header.biHeight - 1 - y), pixels + rowBytes * y, rowBytes);
    }
  }
  update();
}

QRect PreviewPane::PictureRectangle() const {
  const QRect frame = PreviewRectangle();
  const auto share = [](int length, int part, int whole) {
    return static_cast<int>((2LL * length * part + whole) / (2LL * whole));  // rounded
  };
  const int width = share(frame.width(), image_.width(), PreviewRenderer::kWidth);
  const int height = share(frame.height(), image_.height(), PreviewRenderer::kHeight);
  return QRect(frame.left() + (frame.width() - width) / 2,
               frame.top() + (frame.height() - height) / 2, width, height);
}

const QImage& PreviewPane::image() const {
  static const QImage nothing;
  return showing_ ? image_ : nothing;
}

void PreviewPane::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (showing_) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(PictureRectangle(), image_);
    }
  }
  QFrame::paintEvent(event);  // the frame, over the edges
}

}  // namespace kob
