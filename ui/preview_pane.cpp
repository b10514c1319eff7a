#include "ui/preview_pane.h"

#include <QPainter>

namespace kob {

PreviewPane::PreviewPane(QWidget* parent) : QFrame(parent) {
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
  if (pixels == nullptr || header.biWidth <= 0 || header.biHeight <= 0) {
    image_ = QImage();
  } else {
    const QImage bottomUp(pixels, header.biWidth, header.biHeight, header.biWidth * 3,
                          QImage::Format_BGR888);
    image_ = bottomUp.mirrored(false, true);  // a deep copy, top row first
  }
  update();
}

void PreviewPane::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!image_.isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(PreviewRectangle(), image_);
    }
  }
  QFrame::paintEvent(event);  // the frame, over the edges
}

}  // namespace kob
