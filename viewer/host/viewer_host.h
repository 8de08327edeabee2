// The reference viewer's main object: KX with its render, window, creator and tree interfaces
// over an object tree, the host events, and the state tests and the GUI read and drive
// (render lock, parameters, camera, mouse, edit set, faults and call log).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/kx.h"
#include "host/kx_creator.h"
#include "host/kx_feature_reader.h"
#include "host/kx_render.h"
#include "host/kx_tree.h"
#include "host/kx_window.h"
#include "platform/objects.h"
#include "viewer/host/cursor_file.h"
#include "viewer/host/fault_injector.h"
#include "viewer/host/host_core.h"
#include "viewer/host/map_window.h"
#include "viewer/tree/object_tree.h"

namespace vx::viewer {

class FeatureObject;

// The hit kind PixelToWorld reports for a pixel on the map.
inline constexpr std::int32_t kHitMap = 1;
// The flags a press raises its event with: which button is down.
inline constexpr std::int32_t kLeftButtonFlag = 1;
inline constexpr std::int32_t kRightButtonFlag = 2;
// How much one press zooms the view in mouse mode 0 (left in, right out).
inline constexpr double kClickZoom = 2;

// Every failing operation raises vx::RuntimeError with source kViewerErrorSource: error 5 for
// an unknown or deleted item, an unknown relation, a move into the item's own subtree or a
// lock released more often than taken; 13 for a variant of the wrong type; 9 for a missing
// polygon vertex. Single-threaded, like the UI thread it serves.
class ViewerHost : public KX,
                   public KXRender,
                   public KXWindow,
                   public KXCreator,
                   public KXTree,
                   public KXFeatureReader {
 public:
  // An empty viewer: no items, an 800 x 600 view at scale 1 centred on (0, 0).
  ViewerHost();
  ~ViewerHost() override;

  // ---- KX
  // Connects an event receiver (kept weakly; expired ones are skipped and dropped).
  void Advise(std::weak_ptr<KXEvents> sink) override;
  // Disconnects a receiver; unknown ones are ignored.
  void Unadvise(const KXEvents* sink) override;

  // ---- KXRender
  // 1 takes a lock, 0 releases one; releasing with no lock held (or any other value) raises 5.
  void SetRenderLock(std::int32_t lock) override;
  // Stores `value` as render parameter `code` (see RenderParam).
  void SetParam(std::int32_t code, const Variant& value) override;

  // ---- KXWindow
  // Records the mouse mode (see MouseMode).
  void SetMouseMode(std::int32_t mode) override;
  // Records the path (see CursorFile) and reads the cursor in it (see ShownCursor). A missing or
  // unreadable file leaves the default cursor and is no error.
  void SetCursorFile(std::string_view path) override;
  // Outs: Long 0, then the cursor position set by SetMousePosition, as Longs.
  void GetMouseInfo(Variant& buttons, Variant& x, Variant& y) override;
  // Outs: Long 0, 0 and the camera's view width and height.
  void GetViewRect(Variant& left, Variant& top, Variant& width, Variant& height) override;
  // Outs: kHitNothing when the map point lies outside the window's ground (MapWindow::Ground;
  // without one, MapExtent(); without either, everywhere), kHitMap otherwise; map X; the ground's
  // altitude there (0: the map is flat); map Y; 0. Off the map the three coordinates are 0.
  void PixelToWorld(std::int32_t x, std::int32_t y, Variant& hit, Variant& mapX, Variant& height,
                    Variant& mapY, Variant& extra) override;

  // ---- KXCreator
  // Adds a top-level polygon item named `name`; the other values are ignored.
  void CreatePolygon(const Variant& kind, std::int32_t a, double opacity, std::int32_t b,
                     std::int32_t c, std::int32_t d, std::string_view name,
                     std::shared_ptr<KXPolygon>& polygon) override;
  // The item of the object with that ID (hash lookup); raises 5 when there is none.
  ItemId ObjectIDToItemID(std::string_view objectId) override;

  // ---- KXTree
  // Item 0 stands for the top level: its first child is the first top-level item.
  ItemId GetNextItem(ItemId item, std::int32_t relation) override;
  // 1 for groups, 0 for other items.
  std::int32_t IsGroup(ItemId item) override;
  // A KXObject for features and annotations, a KXPolygon (also KXItem) for polygons, none
  // (nullptr) for groups and items without an object.
  std::shared_ptr<Object> GetObject(ItemId item) override;
  // The lowest live item of that name; 0 when none.
  ItemId FindItem(std::string_view name) override;
  // A new top-level group; `parent` must be 0.
  ItemId CreateGroup(std::string_view name, ItemId parent) override;
  // A new last child group of `parent`, which must be a live group.
  ItemId CreateSubGroup(std::string_view name, ItemId parent) override;
  // Makes `item` a child of `newParent`, 0 (top level) or a live group outside the item's own
  // subtree: its last, or where it keeps the order of the items moved there before it (see
  // MoveOrder).
  void MoveItem(ItemId item, ItemId newParent) override;
  // Removes the item and its subtree.
  void DeleteItem(ItemId item) override;
  // Nonzero shows, 0 hides the item (only the item's own flag changes).
  void SetVisibility(ItemId item, std::int32_t visible) override;
  // The client data text under `key` (empty when none).
  std::string GetClientData(ItemId item, std::string_view key) override;
  // Stores client data text under `key`.
  void SetClientData(ItemId item, std::string_view key, std::string_view text) override;
  // The layer object of a group; raises 5 for other items.
  std::shared_ptr<KXItem> GetLayer(ItemId item) override;
  // Takes an array of Long (32-bit) IDs of live items as the current edit set; anything else
  // raises 13 (wrong type) or 5 (unknown item) and leaves the edit set as it was.
  void EditItems(const Variant& items) override;
  // 0 suspends (nestable), 1 resumes one suspension; resuming with none raises 5.
  void EnableTreeUpdates(std::int32_t enable) override;

  // ---- KXFeatureReader
  // The feature and annotation items below the group, depth-first; nullopt when a fault is
  // armed or the call log is on, or an item below it is neither a group nor such an object.
  std::optional<std::vector<ItemId>> FeatureItems(ItemId group) override;
  // The object's position, ID and attribute text, as its KXObject gives them.
  void ReadFeature(ItemId item, Feature& out) const override;

  // ---- driving the host (tests and the GUI)
  // Draws a frame unless rendering is locked: calls the frame drawer, then raises OnFrame on
  // every live sink. Returns whether the frame was drawn. Every sink gets the event even when
  // one fails; the first failure is then raised to the caller.
  bool RenderFrame();
  // A press of the left button at window pixel (x, y), as the user makes it: the cursor moves
  // there, OnLButtonDown is raised on every live sink, and then, when the mouse mode was 0 at
  // the press and no sink set the handled flag, the viewer's own handling zooms in by
  // kClickZoom around the pixel. In mouse mode 1 presses belong to the sinks alone. A sink's
  // failure is raised to the caller after the press has been handled.
  void LeftButtonDown(std::int32_t x, std::int32_t y);
  // A press of the right button, as LeftButtonDown; the viewer's own handling zooms out.
  void RightButtonDown(std::int32_t x, std::int32_t y);
  // Fits the camera to MapExtent(), keeping the view size; nothing when there is no extent.
  // Called once data is loaded.
  void FitToData();
  // Raises OnLButtonDown on every live sink; returns the handled flag they leave. Failures as
  // in RenderFrame.
  std::int32_t FireLButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y);
  // Raises OnRButtonDown on every live sink; returns the handled flag they leave.
  std::int32_t FireRButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y);
  // Sets what RenderFrame draws (the GUI's repaint); none by default.
  void SetFrameDrawer(std::function<void()> drawer) { drawer_ = std::move(drawer); }
  // Sets the cursor position that GetMouseInfo reports.
  void SetMousePosition(std::int32_t x, std::int32_t y);
  // Sets an explicit map extent, or (nullopt) goes back to the bounding box of all objects.
  void SetMapExtent(std::optional<Extent> extent) { extent_ = extent; }

  // ---- reading the host's state
  // The object tree.
  ObjectTree& Tree() { return core_->tree; }
  const ObjectTree& Tree() const { return core_->tree; }
  // The fault injector and call log.
  FaultInjector& Faults() { return core_->faults; }
  // The state shared with the objects the host hands out (the shape export plug-in's too).
  const std::shared_ptr<HostCore>& Core() const { return core_; }
  // The camera and its conversions.
  MapWindow& Window() { return window_; }
  const MapWindow& Window() const { return window_; }
  // The map's extent: the explicit one, else the bounding box of all feature and annotation
  // objects as drawn (a line's or polygon's own extent, a point's position; cached until the
  // tree changes); nullopt when there is neither.
  std::optional<Extent> MapExtent() const;
  // Current render lock depth.
  std::int32_t RenderLockDepth() const { return renderLocks_; }
  // The value last set for render parameter `code`.
  std::optional<Variant> RenderParam(std::int32_t code) const;
  // Frames drawn so far (RenderFrame calls while unlocked).
  std::uint64_t FramesDrawn() const { return framesDrawn_; }
  // The last mouse mode set (0 at start).
  std::int32_t MouseMode() const { return mouseMode_; }
  // The last cursor file set (empty at start).
  const std::string& CursorFile() const { return cursorFile_; }
  // The cursor read from the last cursor file; nullopt when it could not be read.
  const std::optional<CursorImage>& CursorFileImage() const { return cursorImage_; }
  // The cursor shown over the map: the cursor file's image in mouse mode 1, else nullptr for
  // the viewer's default cursor.
  const CursorImage* ShownCursor() const {
    return mouseMode_ == 1 && cursorImage_ ? &*cursorImage_ : nullptr;
  }
  // The current edit set (the last list handed to EditItems).
  const std::vector<ItemId>& EditSet() const { return editSet_; }
  // Current depth of suspended tree updates (EnableTreeUpdates 0 minus 1).
  std::int32_t TreeUpdatesSuspended() const { return treeSuspended_; }
  // The last option set on `item` through KXItem.SetOption.
  std::optional<std::int32_t> ItemOption(ItemId item) const;
  // The number of connected sinks that are still alive.
  std::size_t SinkCount() const;

 private:
  // Raises a mouse event on every live sink.
  std::int32_t FireButton(bool left, std::int32_t flags, std::int32_t x, std::int32_t y);
  // A user's press: moves the cursor, raises the event, then the viewer's own handling.
  void Press(bool left, std::int32_t x, std::int32_t y);
  // The live sinks, dropping the expired ones.
  std::vector<std::shared_ptr<KXEvents>> LiveSinks();
  // Adds a group under `parent` for CreateGroup / CreateSubGroup.
  ItemId AddGroup(std::string_view operation, std::string_view name, ItemId parent);

  std::shared_ptr<HostCore> core_;                // tree, faults, options (shared with objects)
  std::shared_ptr<FeatureObject> spareHandle_;    // feature handle reused when nobody holds it
  std::vector<std::weak_ptr<KXEvents>> sinks_;    // connected event receivers
  std::function<void()> drawer_;                  // what a frame draws
  std::map<std::int32_t, Variant> renderParams_;  // KXRender parameters by code
  MapWindow window_;                              // camera and view size
  std::optional<Extent> extent_;                  // explicit map extent
  mutable std::optional<Extent> objectExtent_;    // cached bounding box of the objects
  mutable std::uint64_t objectExtentRevision_ = ~0ull;  // tree revision of objectExtent_
  std::vector<ItemId> editSet_;                         // last EditItems list
  std::string cursorFile_;                              // last SetCursorFile path
  std::optional<CursorImage> cursorImage_;              // the cursor read from it
  std::uint64_t framesDrawn_ = 0;                       // frames drawn
  std::int32_t renderLocks_ = 0;                        // render lock depth
  std::int32_t treeSuspended_ = 0;                      // tree update suspension depth
  std::int32_t mouseMode_ = 0;                          // last SetMouseMode value
  std::int32_t mouseX_ = 0, mouseY_ = 0;                // cursor position for GetMouseInfo
  ItemId lastFound_[2] = {0, 0};  // the last two items ObjectIDToItemID found, the latest last
};

// Registers `host` under kHostProgId: creating that ProgID yields this same instance.
void RegisterViewerHost(ObjectRegistry& registry, std::shared_ptr<ViewerHost> host);

}  // namespace vx::viewer
