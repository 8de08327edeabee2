#include "app/qt/map_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>

namespace vx::qt {

namespace {

// How much one wheel click zooms.
constexpr double kWheelZoom = 1.25;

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
    : QWidget(parent), host_(host), scene_(host.Tree(), &styles_), basemap_(Basemap::Find()) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(160, 120);
  setAcceptDrops(true);
  UpdateCursor();
}

void MapView::Run(const std::function<void()>& handler) {
  if (runner_)
    runner_(handler);
  else
    handler();
}

void MapView::FitToExtent() {
  UpdateGround();
  std::optional<viewer::Extent> extent = host_.MapExtent();
  if (!extent && BasemapShown()) extent = basemap_->Bounds();
  if (extent) {
    host_.Window().Fit(*extent, 20);
    autoFit_ = true;
  }
}

void MapView::ZoomTo(const viewer::Extent& extent) {
  autoFit_ = false;
  if (extent.maxX > extent.minX || extent.maxY > extent.minY)
    host_.Window().Fit(extent, 30);
  else
    PanTo(extent.minX, extent.minY);
}

void MapView::PanTo(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  autoFit_ = false;
  viewer::Camera camera = host_.Window().GetCamera();
  camera.centerX = x;
  camera.centerY = y;
  host_.Window().SetCamera(camera);
}

void MapView::ShowBasemap(bool shown) {
  showBasemap_ = shown;
  groundRevision_ = ~0ull;
  UpdateGround();
  drawnRevision_ = ~0ull;
  image_ = QImage();  // drawn again at the next frame
}

void MapView::SetBasemap(std::optional<Basemap> basemap) {
  basemap_ = std::move(basemap);
  ShowBasemap(showBasemap_);
}

void MapView::UpdateGround() {
  const viewer::ObjectTree& tree = host_.Tree();
  if (groundRevision_ == tree.Revision()) return;
  groundRevision_ = tree.Revision();
  const std::optional<viewer::Extent> data = host_.MapExtent();
  space_ = SpaceOf(tree, data);
  if (basemap_) basemap_->Project(space_.geographic ? std::string() : space_.srsWkt);
  // The basemap only where it can stand under the data: longitude/latitude, or a known system.
  const bool basemap = BasemapShown() && (space_.geographic || !space_.srsWkt.empty());
  scene_.SetBasemap(basemap ? &*basemap_ : nullptr);
  std::optional<viewer::Extent> world = data;
  if (basemap)
    if (const std::optional<viewer::Extent> land = basemap_->Bounds())
      world = world ? viewer::Union(*world, *land) : *land;
  host_.Window().SetGround(
      world ? std::optional<viewer::Extent>(viewer::GroundOf(*world, space_.geographic))
            : std::nullopt);
}

void MapView::DrawFrame() {
  UpdateCursor();
  UpdateGround();
  const viewer::Camera& camera = host_.Window().GetCamera();
  bool changed = scene_.Update();
  const std::vector<ItemId>& edit = host_.EditSet();
  const bool editChanged = edit != editDrawn_;
  if (selectionDirty_ || editChanged || changed) {
    std::vector<ItemId> selected;
    if (selectionSource_) selected = selectionSource_();
    scene_.SetMarks(selected, edit, identified_);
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

void MapView::SetIdentifyTool(bool on) {
  identifyTool_ = on;
  UpdateCursor();
}

void MapView::SetIdentified(ItemId item) {
  identified_ = item;
  selectionDirty_ = true;
}

void MapView::UpdateCursor() {
  const int mode = host_.MouseMode();
  if (host_.CursorFile() != cursorFile_) {
    cursorFile_ = host_.CursorFile();
    const auto& image = host_.CursorFileImage();
    fileCursor_ = image ? std::optional<QCursor>(ToQCursor(*image)) : std::nullopt;
    cursorMode_ = -1;
  }
  const int shown = mode == 0 && identifyTool_ ? -2 : mode;
  if (shown == cursorMode_) return;
  cursorMode_ = shown;
  // Picking shows the panel's cursor (a cross when its file cannot be read); the identify tool
  // a pointing hand; navigation an open hand.
  if (mode == 1)
    setCursor(fileCursor_ ? *fileCursor_ : QCursor(Qt::CrossCursor));
  else if (identifyTool_)
    setCursor(Qt::PointingHandCursor);
  else
    setCursor(Qt::OpenHandCursor);
}

void MapView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(MapScene::kBackground));
  if (image_.isNull()) return;
  painter.drawImage(0, 0, image_);
  // The scale bar, bottom left, for the camera the image shows.
  const double metres = space_.geographic
                            ? MetresPerPixel(space_, drawnCamera_) / drawnCamera_.scale
                            : space_.metresPerUnit;
  scaleBar_ = ChooseScaleBar(drawnCamera_.scale, metres);
  if (scaleBar_.pixels <= 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const QRectF bar(12, height() - 22, scaleBar_.pixels, 6);
  const QRectF back = bar.adjusted(-6, -metrics.height() - 6,
                                   6 + metrics.horizontalAdvance(scaleBar_.label) / 2.0, 6);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 190));
  painter.drawRoundedRect(back, 3, 3);
  painter.setBrush(QColor(40, 40, 40));
  painter.drawRect(QRectF(bar.left(), bar.top(), bar.width() / 2, bar.height()));
  painter.setBrush(Qt::white);
  painter.setPen(QPen(QColor(40, 40, 40), 1));
  painter.drawRect(QRectF(bar.left() + bar.width() / 2, bar.top(), bar.width() / 2, bar.height()));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(bar);
  painter.drawText(QPointF(bar.left(), bar.top() - 4), QStringLiteral("0"));
  painter.drawText(
      QPointF(bar.right() - metrics.horizontalAdvance(scaleBar_.label) / 2.0, bar.top() - 4),
      scaleBar_.label);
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
  if (event->button() == Qt::LeftButton &&
      (identifyTool_ || (event->modifiers() & Qt::ShiftModifier))) {
    const ItemId item = scene_.FeatureAt(host_.Window().GetCamera(), event->position(), 6);
    SetIdentified(item);
    emit identified(item);
    return;
  }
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
  // About the cursor, within the bounds every zoom keeps.
  const QPointF at = event->position();
  host_.Window().ZoomAt(at.x(), at.y(), std::pow(kWheelZoom, -steps));
}

namespace {

// The local files among a drag's URLs.
QStringList LocalFiles(const QMimeData* data) {
  QStringList files;
  if (data && data->hasUrls())
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

void MapView::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MapView::dropEvent(QDropEvent* event) {
  const QStringList files = LocalFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  emit filesDropped(files);
}

void MapView::leaveEvent(QEvent* event) {
  // Off the view: the rubber band of a pick stays where it was.
  host_.SetMousePosition(-1, -1);
  QWidget::leaveEvent(event);
}

}  // namespace vx::qt
