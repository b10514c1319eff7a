// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "tests/ui/window_pixels.h"

#include <cmath>

#include <QBackingStore>
#include <QColor>
#include <QPaintDevice>
#include <QWidget>

namespace kob::test {

QImage WindowPixels(const QWidget& window) {
  QBackingStore* store = window.window()->backingStore();
  if (store == nullptr) return {};
  // The raster backing stores (offscreen, xcb) paint into an image.
  const QPaintDevice* device = store->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return {};
  return static_cast<const QImage*>(device)->convertToFormat(QImage::Format_RGB32);
}

QRect DeviceRect(const QWidget& widget) {
  const QWidget& window = *widget.window();
  const QRect inWindow(widget.mapTo(&window, QPoint(0, 0)), widget.size());
  const qreal ratio = window.devicePixelRatio();
  // The device pixels whose centres lie inside the scaled rectangle: a pixel that an edge cuts
  // through its middle belongs to neither side.
  const auto first = [ratio](int edge) {
    return static_cast<int>(std::floor(edge * ratio - 0.5)) + 1;
  };
  const auto last = [ratio](int edge) {
    return static_cast<int>(std::ceil(edge * ratio - 0.5)) - 1;
  };
  const int left = first(inWindow.x());
  const int top = first(inWindow.y());
  const int right = last(inWindow.x() + inWindow.width());
  const int bottom = last(inWindow.y() + inWindow.height());
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect PaintedRect(const QWidget& widget) {
  const QWidget& window = *widget.window();
  const QRect inWindow(widget.mapTo(&window, QPoint(0, 0)), widget.size());
  const qreal ratio = window.devicePixelRatio();
  const auto scaled = [ratio](int logical) { return qRound(logical * ratio); };
  return QRect(scaled(inWindow.x()), scaled(inWindow.y()), scaled(inWindow.width()),
               scaled(inWindow.height()));
}

int Grey(const QImage& image, int x, int y) {
  const QRgb pixel = image.pixel(x, y);
  return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
}

}  // namespace kob::test
