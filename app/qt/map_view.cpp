#include "app/qt/map_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace vx::qt {

namespace {

// Button flags of the host's mouse events.
constexpr std::int32_t kFlagLeft = 1, kFlagRight = 2, kFlagShift = 4, kFlagControl = 8;

std::int32_t FlagsOf(const QMouseEvent& e) {
  std::int32_t flags = 0;
  if (e.buttons() & Qt::LeftButton) flags |= kFlagLeft;
  if (e.buttons() & Qt::RightButton) flags |= kFlagRight;
  if (e.modifiers() & Qt::ShiftModifier) flags |= kFlagShift;
  if (e.modifiers() & Qt::ControlModifier) flags |= kFlagControl;
  return flags;
}

bool SameCamera(const viewer::Camera& a, const viewer::Camera& b) {
  return a.centerX == b.centerX && a.centerY == b.centerY && a.scale == b.scale &&
         a.width == b.width && a.height == b.height;
}

}  // namespace

QCursor ToQCursor(const viewer::CursorImage& cursor) {
  QImage image(cursor.width, cursor.height, QImage::Format_ARGB32);
  for (std::int32_t y = 0; y < cursor.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (std::int32_t x = 0; x < cursor.width; ++x)
      line[x] = cursor.At(x, y);
  }
  return QCursor(QPixmap::fromImage(image), cursor.hotspotX, cursor.hotspotY);
}

MapView::MapView(viewer::ViewerHost& host, QWidget* parent)
    : QWidget(parent), host_(host), scene_(host.Tree()) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(160, 120);
  UpdateCursor();
}

void MapView::Run(const std::function<void()>& handler) {
  if (runner_)
    runner_(handler);
  else
    handler();
}

void MapView::FitToExtent() {
  if (const auto extent = host_.MapExtent()) {
    host_.Window().Fit(*extent, 20);
    autoFit_ = true;
  }
}

void MapView::DrawFrame() {
  UpdateCursor();
  const viewer::Camera& camera = host_.Window().GetCamera();
  bool changed = scene_.Update();
  const std::vector<ItemId>& edit = host_.EditSet();
  const bool editChanged = edit != editDrawn_;
  if (selectionDirty_ || editChanged || changed) {
    std::vector<ItemId> selected;
    if (selectionSource_) selected = selectionSource_();
    scene_.SetMarks(selected, edit);
    selectionDirty_ = false;
    editDrawn_ = edit;
    changed = true;
  }
  if (!changed && !image_.isNull() && SameCamera(camera, drawnCamera_) &&
      image_.size() == QSize(camera.width, camera.height))
    return;
  if (image_.size() != QSize(camera.width, camera.height))
    image_ = QImage(std::max(1, camera.width), std::max(1, camera.height), QImage::Format_RGB32);
  scene_.Render(image_, camera);
  drawnCamera_ = camera;
  ++renders_;
  update();
}

void MapView::UpdateCursor() {
  const int mode = host_.MouseMode();
  if (host_.CursorFile() != cursorFile_) {
    cursorFile_ = host_.CursorFile();
    const auto& image = host_.CursorFileImage();
    fileCursor_ = image ? std::optional<QCursor>(ToQCursor(*image)) : std::nullopt;
    cursorMode_ = -1;
  }
  if (mode == cursorMode_) return;
  cursorMode_ = mode;
  // Picking shows the panel's cursor (a cross when its file cannot be read); navigation an
  // open hand.
  if (mode == 1)
    setCursor(fileCursor_ ? *fileCursor_ : QCursor(Qt::CrossCursor));
  else
    setCursor(Qt::OpenHandCursor);
}

void MapView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(MapScene::kBackground));
  if (!image_.isNull()) painter.drawImage(0, 0, image_);
}

void MapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  viewer::Camera camera = host_.Window().GetCamera();
  camera.width = std::max(1, width());
  camera.height = std::max(1, height());
  host_.Window().SetCamera(camera);
  if (autoFit_) FitToExtent();
}

void MapView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  host_.SetMousePosition(at.x(), at.y());
  // The host's receivers hear of every press; in picking mode the presses are theirs alone,
  // otherwise the map is dragged unless a receiver marked the press handled.
  const bool picking = host_.MouseMode() == 1;
  const std::int32_t flags = FlagsOf(*event);
  std::int32_t handled = 0;
  if (event->button() == Qt::LeftButton)
    Run([&] { handled = host_.FireLButtonDown(flags, at.x(), at.y()); });
  else if (event->button() == Qt::RightButton)
    Run([&] { handled = host_.FireRButtonDown(flags, at.x(), at.y()); });
  if (picking || handled != 0 || host_.MouseMode() == 1) return;
  if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
    dragging_ = true;
    autoFit_ = false;
    dragFrom_ = at;
    setCursor(Qt::ClosedHandCursor);
  }
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  host_.SetMousePosition(at.x(), at.y());
  const viewer::MapPoint p = host_.Window().PixelToMap(at.x(), at.y());
  emit hovered(p.x, p.y);
  if (!dragging_) return;
  viewer::Camera camera = host_.Window().GetCamera();
  camera.centerX -= (at.x() - dragFrom_.x()) * camera.scale;
  camera.centerY += (at.y() - dragFrom_.y()) * camera.scale;
  host_.Window().SetCamera(camera);
  dragFrom_ = at;
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ && (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)) {
    dragging_ = false;
    cursorMode_ = -1;
    UpdateCursor();
  }
}

void MapView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  autoFit_ = false;
  const QPointF at = event->position();
  viewer::Camera camera = host_.Window().GetCamera();
  const viewer::MapPoint before = host_.Window().PixelToMap(at.x(), at.y());
  camera.scale *= std::pow(1.25, -steps);
  host_.Window().SetCamera(camera);
  // Keep the map point under the cursor where it is.
  const viewer::MapPoint after = host_.Window().PixelToMap(at.x(), at.y());
  camera = host_.Window().GetCamera();
  camera.centerX += before.x - after.x;
  camera.centerY += before.y - after.y;
  host_.Window().SetCamera(camera);
}

void MapView::leaveEvent(QEvent* event) {
  // Off the view: the rubber band of a pick stays where it was.
  host_.SetMousePosition(-1, -1);
  QWidget::leaveEvent(event);
}

}  // namespace vx::qt
