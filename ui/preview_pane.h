// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

#include <cstdint>

#include <QFrame>
#include <QImage>
#include <QRect>

#include "platform/bitmap_header.h"

namespace kob {

// Control 1019: a sunken frame on which the 320 x 240 preview is stretched. A picture smaller than
// 320 x 240 (a preview of another shape than 4:3) is stretched as much, centred, with the pane's
// background around it. It keeps the last picture drawn and paints it again on every expose; it
// takes no mouse input of its own, so presses over it reach the form.
class PreviewPane final : public QFrame {
 public:
  explicit PreviewPane(QWidget* parent);

  // The client rectangle moved inwards by 2 at the left and top and by 3 at the right and bottom.
  QRect PreviewRectangle() const;

  // Takes a copy of a bottom-up blue-green-red picture; nullptr or an empty header clears the pane.
  void DrawPicture(const BitmapInfoHeader& header, const std::uint8_t* pixels);

  // What the pane shows, top row first (null when it shows nothing).
  const QImage& image() const;

  // Where the picture is drawn: the preview rectangle for 320 x 240, else the part of it that
  // the picture's share of 320 x 240 takes, centred.
  QRect PictureRectangle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;  // taken once for the 320 x 240 preview, rows top first
  bool showing_ = false;
};

}  // namespace kob
