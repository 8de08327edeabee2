// The viewer's map window: the object tree drawn top-down (MapScene) for the host's camera, over
// the land of the basemap (when it is found and shown), with a scale bar. Every left and right
// press goes to the host's event receivers. With mouse mode 0 the left or middle button then
// drags the map and the wheel zooms about the cursor; with mouse mode 1 (picking) the presses
// are the receivers' alone, and the cursor is the one from the cursor file the panel set. The
// view redraws only on frames the host renders (never while its rendering is locked), and only
// when something shown changed.
//
// The map's ground, where a press hits the map, is its world: the whole globe for
// longitude/latitude data, else the data's and the basemap's extent grown by half its size
// (see viewer::GroundOf); the view keeps the host's window told of it.
#pragma once

#include <QCursor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/qt/basemap.h"
#include "app/qt/layer_style.h"
#include "app/qt/map_scene.h"
#include "app/qt/map_space.h"
#include "viewer/host/viewer_host.h"

namespace vx::qt {

// Runs an event handler of the panel; errors it lets out are shown by whoever passes it.
using HandlerRunner = std::function<void(const std::function<void()>&)>;

// A cursor image the host read from a cursor file, as a Qt cursor with the same hot spot.
QCursor ToQCursor(const viewer::CursorImage& image);

class MapView : public QWidget {
  Q_OBJECT

 public:
  MapView(viewer::ViewerHost& host, QWidget* parent = nullptr);

  // Runs the host's mouse events through `runner` (the panel's handlers may raise errors).
  void SetHandlerRunner(HandlerRunner runner) { runner_ = std::move(runner); }
  // Where the items to highlight as selected come from (the panel's selected rows).
  void SetSelectionSource(std::function<std::vector<ItemId>()> source) {
    selectionSource_ = std::move(source);
  }
  // The selection changed: the next frame asks the selection source again.
  void SelectionChanged() { selectionDirty_ = true; }
  // With the identify tool on, a left click in mouse mode 0 identifies the feature under it
  // instead of dragging the map (a click with Shift held does so without the tool).
  void SetIdentifyTool(bool on);
  bool IdentifyTool() const { return identifyTool_; }
  // Highlights `item` as the one identified (0: none).
  void SetIdentified(ItemId item);
  // Draws a frame: collects and renders again if anything shown changed, then repaints.
  void DrawFrame();
  // Centres the camera on everything loaded (the basemap when nothing is); until the user pans
  // or zooms, a resize fits again.
  void FitToExtent();
  // Shows all of `extent` (with a margin); an extent without width or height is centred at the
  // scale in use.
  void ZoomTo(const viewer::Extent& extent);
  // Centres the camera on map point (x, y), keeping the scale.
  void PanTo(double x, double y);
  // The scene drawn.
  MapScene& Scene() { return scene_; }
  const MapScene& Scene() const { return scene_; }
  // The layers' styles.
  StyleBook& Styles() { return styles_; }
  // Whether a basemap was found, and whether it is drawn.
  bool HasBasemap() const { return basemap_.has_value(); }
  bool BasemapShown() const { return showBasemap_ && basemap_; }
  void ShowBasemap(bool shown);
  // Uses `basemap` instead of the one found (tests).
  void SetBasemap(std::optional<Basemap> basemap);
  // What the map's coordinates are.
  const MapSpace& Space() const { return space_; }
  // The scale bar last drawn.
  const ScaleBar& DrawnScaleBar() const { return scaleBar_; }
  // Frames rendered again (not reused) so far.
  std::uint64_t Renders() const { return renders_; }
  // The image last rendered.
  const QImage& Image() const { return image_; }

 signals:
  // The cursor is over map point (x, y).
  void hovered(double x, double y);
  // A click identified `item` (0: nothing there).
  void identified(ItemId item);
  // Local files were dropped on the map.
  void filesDropped(const QStringList& paths);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Follows the host's mouse mode and cursor file.
  void UpdateCursor();
  // Follows the tree's layers: the map's space, the basemap's projection and the ground.
  void UpdateGround();
  void Run(const std::function<void()>& handler);

  viewer::ViewerHost& host_;
  StyleBook styles_;
  MapScene scene_;
  std::optional<Basemap> basemap_;
  bool showBasemap_ = true;
  MapSpace space_;
  std::uint64_t groundRevision_ = ~0ull;  // tree revision the ground follows
  ScaleBar scaleBar_;
  QImage image_;
  HandlerRunner runner_;
  std::function<std::vector<ItemId>()> selectionSource_;
  bool selectionDirty_ = true;
  viewer::Camera drawnCamera_{};  // camera of image_
  std::uint64_t drawnRevision_ = ~0ull;
  std::vector<ItemId> editDrawn_;  // edit set drawn
  std::uint64_t renders_ = 0;
  bool autoFit_ = false;  // fitted and not moved by the user since
  bool dragging_ = false;
  QPoint dragFrom_;
  std::string cursorFile_;             // cursor file the cursor below was made for
  std::optional<QCursor> fileCursor_;  // the cursor file's cursor; nullopt when unreadable
  int cursorMode_ = -1;                // mouse mode the cursor was set for
  bool identifyTool_ = false;
  ItemId identified_ = 0;
};

}  // namespace vx::qt
