/*
 * Merges refresh requests for a widget: the first one while it is visible queues a zero-delay
 * timer, later ones join it, and one made while it is hidden waits for the Show event.
 */
#include "app/qt/deferred_refresh.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace vx::qt {

DeferredRefresh::DeferredRefresh(QWidget& view, std::function<void()> refresh)
    : QObject(&view), view_(view), refresh_(std::move(refresh)) {
  view_.installEventFilter(this);
}

void DeferredRefresh::Request() {
  if (!view_.isVisible()) {
    stale_ = true;
    return;
  }
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the callback, so a request made during the refresh schedules another.
    pending_ = false;
    refresh_();
  });
}

bool DeferredRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &view_ && event->type() == QEvent::Show && stale_) refresh_();
  return QObject::eventFilter(watched, event);
}

}  // namespace vx::qt
