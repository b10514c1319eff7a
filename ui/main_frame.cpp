// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include "ui/main_frame.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QString>
#include <QWindow>

#include "ui/app_icon.h"
#include "ui/kob_view.h"

namespace kob {

namespace {

const QString& Caption() {
  static const QString caption = QString::fromUtf8(kMainFrameCaption);
  return caption;
}

constexpr int kVisibleEdge = 32;  // pixels of the window, each way, that a screen must show

// A placement stored on a screen that is gone (a monitor unplugged, a smaller display) moves to
// the primary screen's corner with its size kept: the window never opens out of sight.
FramePlacement OnAScreen(FramePlacement placement) {
  const QRect window(placement.x, placement.y, placement.width, placement.height);
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shown = screen->availableGeometry().intersected(window);
    if (shown.width() >= kVisibleEdge && shown.height() >= kVisibleEdge) return placement;
  }
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return placement;
  placement.x = primary->availableGeometry().x();
  placement.y = primary->availableGeometry().y();
  return placement;
}

}  // namespace

CMainFrame::CMainFrame(CKobView* view, const FramePlacement& placement)
    : view_(view), placement_(OnAScreen(placement)) {
  setWindowTitle(Caption());
  setWindowIcon(AppIcon());
  // The form fills the window's client area, and a window smaller than the form scrolls it, as a
  // form view does.
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  // The scrolling is the frame's, not a control of the form: Tab never stops on it, and a click
  // on the form's background or the preview leaves the focus where it was.
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setWidget(view);
  setCentralWidget(scroller);
  // The form has its one size: the window is never larger than the form and cannot be maximised
  // (the extra room stayed empty, and a window closed maximised came back screen-sized).
  setMaximumSize(view->minimumSize());
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  // Before the window exists its frame is unknown: the position is the outer one already, the
  // size is corrected once the frame is known.
  move(placement_.x, placement_.y);
  resize(placement_.width, placement_.height);
}

void CMainFrame::ApplyOuterSize() {
  const QSize frame = frameGeometry().size() - geometry().size();
  resize(placement_.width - frame.width(), placement_.height - frame.height());
  move(placement_.x, placement_.y);
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (outerAdjustments_ == 0) {
    ++outerAdjustments_;
    ApplyOuterSize();
    windowHandle()->installEventFilter(this);
  }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // A window manager gives the window its frame only once it is on the screen: the first
  // expose is the moment the outer rectangle can be made the stored one.
  if (watched == windowHandle() && event->type() == QEvent::Expose && outerAdjustments_ == 1) {
    ++outerAdjustments_;
    windowHandle()->removeEventFilter(this);
    QMetaObject::invokeMethod(this, [this] { ApplyOuterSize(); }, Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::paintEvent(QPaintEvent* event) {
  if (windowTitle() != Caption()) setWindowTitle(Caption());
  QMainWindow::paintEvent(event);
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The form covers the whole window, so the frame itself is seldom painted: a title written by
  // anyone else is put right as soon as it appears, not only at the frame's next paint.
  if (event->type() == QEvent::WindowTitleChange && windowTitle() != Caption()) {
    QMetaObject::invokeMethod(this, [this] { setWindowTitle(Caption()); }, Qt::QueuedConnection);
  }
  // A window system that maximises whatever the size hints say (a double click on the title)
  // gets the window back at the form's size.
  if (event->type() == QEvent::WindowStateChange && isMaximized()) {
    QMetaObject::invokeMethod(
        this, [this] { setWindowState(windowState() & ~Qt::WindowMaximized); },
        Qt::QueuedConnection);
  }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  view_->DestroyTimeRoutine();
  event->accept();
}

}  // namespace kob
