// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <QImage>
#include <QRect>

class QWidget;

namespace kob::test {

// What the window holds on the screen now: a copy of its backing store in device pixels, as the
// widgets last painted it. Unlike QWidget::grab, which paints afresh, it shows only what was
// painted: a control shown or relabelled but not yet repainted is not in it.
QImage WindowPixels(const QWidget& window);

// A widget's rectangle in the device pixels of its window's WindowPixels: the pixels whose
// centres lie inside it once it is scaled.
QRect DeviceRect(const QWidget& widget);

// The device pixels a widget's painting is clipped to: its position and its size in the window,
// each scaled and rounded. At a fractional scale an edge may take in the pixel it cuts through.
QRect PaintedRect(const QWidget& widget);

// The grey level of a pixel, 0 to 255.
int Grey(const QImage& image, int x, int y);

}  // namespace kob::test
