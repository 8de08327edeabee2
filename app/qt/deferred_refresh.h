// A view's refresh run once the events pending are handled, so that a burst of the table's
// changes (a load, a query, an action) costs one; a view that is hidden (closed, or behind
// another tab) is refreshed when it is next shown instead.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace vx::qt {

class DeferredRefresh : public QObject {
  Q_OBJECT

 public:
  // Refreshes `view` by calling `refresh`.
  DeferredRefresh(QWidget& view, std::function<void()> refresh);

  // Asks for a refresh.
  void Request();
  // The view was refreshed now: nothing waits for it to be shown.
  void Done() { stale_ = false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& view_;
  std::function<void()> refresh_;
  bool pending_ = false;  // a refresh is scheduled
  bool stale_ = false;    // a refresh waits for the view to be shown
};

}  // namespace vx::qt
