/*
 * Implements the viewer's interfaces in one object over a shared HostCore, whose tree holds the
 * items. Interface calls open with the core's Enter, validate their arguments, take effect, and
 * end by raising a pending fault or delivering the result. Frames and button presses go the other
 * way, out to the advised sinks. A press may also zoom the map window, whose camera PixelToWorld
 * then uses to turn pixels into map points.
 */
#include "viewer/host/viewer_host.h"

#include <algorithm>
#include <exception>

#include "viewer/host/host_objects.h"
#include "viewer/tree/wkb_bounds.h"

namespace vx::viewer {

namespace {
// The EnableTreeUpdates argument that lifts one suspension; 0 adds one.
constexpr std::int32_t kShow = 1;
}  // namespace

// The core is held by shared pointer because handed-out handles hold it too: a handle that
// outlives the host still reaches the tree.
ViewerHost::ViewerHost() : core_(std::make_shared<HostCore>()) {}

ViewerHost::~ViewerHost() = default;

// ---- KX

void ViewerHost::Advise(std::weak_ptr<KXEvents> sink) {
  const PendingFault fault = core_->Enter("KX.Advise", 0, {});
  // A receiver that is already gone is refused before anything is stored. The list keeps weak
  // references, so whoever advises must keep the sink alive. A sink advised twice is stored twice
  // and gets each event twice.
  if (sink.expired()) HostCore::Fail(err::kObjectNotSet, "KX.Advise: no receiver");
  sinks_.push_back(std::move(sink));
  fault.Raise();
}

void ViewerHost::Unadvise(const KXEvents* sink) {
  const PendingFault fault = core_->Enter("KX.Unadvise", 0, {});
  // Removes every entry of this sink, and expired entries along the way. A sink that was not
  // advised raises no error.
  std::erase_if(sinks_, [sink](const std::weak_ptr<KXEvents>& s) {
    const auto live = s.lock();
    return !live || live.get() == sink;
  });
  fault.Raise();
}

// Locks the sinks into a separate list and drops expired entries. Callers loop over that list, so
// a sink may call Advise or Unadvise from inside an event without disturbing the loop, and it
// stays alive until the round ends. A sink removed during a round therefore still gets the current
// event, and one added gets the next.
std::vector<std::shared_ptr<KXEvents>> ViewerHost::LiveSinks() {
  std::vector<std::shared_ptr<KXEvents>> live;
  live.reserve(sinks_.size());
  std::erase_if(sinks_, [&live](const std::weak_ptr<KXEvents>& s) {
    auto p = s.lock();
    if (!p) return true;
    live.push_back(std::move(p));
    return false;
  });
  return live;
}

std::size_t ViewerHost::SinkCount() const {
  return static_cast<std::size_t>(std::count_if(
      sinks_.begin(), sinks_.end(), [](const std::weak_ptr<KXEvents>& s) { return !s.expired(); }));
}

// ---- KXRender

void ViewerHost::SetRenderLock(std::int32_t lock) {
  const PendingFault fault = core_->Enter("KXRender.SetRenderLock", 0, {}, lock);
  // Locks nest: after two calls with 1, frames are drawn again only after two calls with 0. An
  // unlock without a lock raises, so the count does not drop below zero.
  if (lock == 1) {
    ++renderLocks_;
  } else if (lock == 0) {
    if (renderLocks_ == 0)
      HostCore::Fail(err::kInvalidProcedureCall, "KXRender.SetRenderLock: rendering is not locked");
    --renderLocks_;
  } else {
    HostCore::Fail(err::kInvalidProcedureCall,
                   "KXRender.SetRenderLock: expected 1 or 0, got " + std::to_string(lock));
  }
  fault.Raise();
}

void ViewerHost::SetParam(std::int32_t code, const Variant& value) {
  const PendingFault fault = core_->Enter("KXRender.SetParam", 0, {}, code, value);
  // Any code is accepted, and a later value for the same code replaces the earlier one.
  renderParams_[code] = value;
  fault.Raise();
}

std::optional<Variant> ViewerHost::RenderParam(std::int32_t code) const {
  auto it = renderParams_.find(code);
  if (it == renderParams_.end()) return std::nullopt;
  return it->second;
}

bool ViewerHost::RenderFrame() {
  // While locked, the frame is not counted, drawn or announced to the sinks.
  if (renderLocks_ > 0) return false;
  ++framesDrawn_;
  if (drawer_) drawer_();
  // One throwing sink must not keep the frame from the others, so the first exception is held
  // until the round is over and later ones are dropped. An exception from the drawer, by contrast,
  // leaves before any sink is called.
  std::exception_ptr failure;
  for (const auto& sink : LiveSinks()) {
    try {
      sink->OnFrame();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  return true;
}

// ---- events

std::int32_t ViewerHost::FireButton(bool left, std::int32_t flags, std::int32_t x, std::int32_t y) {
  // The same variable goes to each sink in turn, so the answer is the value left after the last
  // one. If a sink threw, its exception is raised instead and there is no answer.
  std::int32_t handled = 0;
  std::exception_ptr failure;
  for (const auto& sink : LiveSinks()) {
    try {
      if (left)
        sink->OnLButtonDown(flags, x, y, handled);
      else
        sink->OnRButtonDown(flags, x, y, handled);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  return handled;
}

void ViewerHost::Press(bool left, std::int32_t x, std::int32_t y) {
  // Set before the sinks are called, so that one asking GetMouseInfo during the event gets the
  // position of this press.
  SetMousePosition(x, y);
  // The mode at the press decides: a sink that ends its pick on this press turns the mode back
  // to 0, and that press is still not the viewer's.
  const bool viewersOwn = mouseMode_ == 0;
  std::int32_t handled = 0;
  std::exception_ptr failure;
  // A failing sink does not cancel the viewer's own zoom: handled is still 0 when FireButton
  // throws, so the zoom below goes ahead and the exception is passed on afterwards.
  try {
    handled = FireButton(left, left ? kLeftButtonFlag : kRightButtonFlag, x, y);
  } catch (...) {
    failure = std::current_exception();
  }
  // The left button divides the scale by kClickZoom and the right one multiplies by it, so one
  // click of each at the same pixel brings the view back, up to rounding. ZoomAt keeps the map
  // point under the pixel in place.
  if (viewersOwn && handled == 0) window_.ZoomAt(x, y, left ? 1 / kClickZoom : kClickZoom);
  if (failure) std::rethrow_exception(failure);
}

void ViewerHost::LeftButtonDown(std::int32_t x, std::int32_t y) {
  Press(true, x, y);
}

void ViewerHost::RightButtonDown(std::int32_t x, std::int32_t y) {
  Press(false, x, y);
}

void ViewerHost::FitToData() {
  // With no extent set and no placed objects there is nothing to fit, and the camera stays as it
  // is.
  if (const std::optional<Extent> extent = MapExtent()) window_.Fit(*extent);
}

std::int32_t ViewerHost::FireLButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y) {
  return FireButton(true, flags, x, y);
}

std::int32_t ViewerHost::FireRButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y) {
  return FireButton(false, flags, x, y);
}

// ---- KXWindow

void ViewerHost::SetMouseMode(std::int32_t mode) {
  const PendingFault fault = core_->Enter("KXWindow.SetMouseMode", 0, {}, mode);
  mouseMode_ = mode;
  fault.Raise();
}

void ViewerHost::SetCursorFile(std::string_view path) {
  const PendingFault fault = core_->Enter("KXWindow.SetCursorFile", 0, {}, path);
  cursorFile_.assign(path);
  cursorImage_ = ReadCursorFile(cursorFile_);
  fault.Raise();
}

void ViewerHost::SetMousePosition(std::int32_t x, std::int32_t y) {
  mouseX_ = x;
  mouseY_ = y;
}

void ViewerHost::GetMouseInfo(Variant& buttons, Variant& x, Variant& y) {
  const PendingFault fault = core_->Enter("KXWindow.GetMouseInfo", 0, {});
  // The buttons are reported as 0 whatever is pressed; only the position is tracked.
  buttons = std::int32_t{0};
  x = mouseX_;
  y = mouseY_;
  fault.Raise();
}

void ViewerHost::GetViewRect(Variant& left, Variant& top, Variant& width, Variant& height) {
  const PendingFault fault = core_->Enter("KXWindow.GetViewRect", 0, {});
  left = std::int32_t{0};
  top = std::int32_t{0};
  width = window_.GetCamera().width;
  height = window_.GetCamera().height;
  fault.Raise();
}

// An extent set on the host wins. Otherwise the union over the placed objects is computed once per
// tree revision and kept, also when it is empty, so repeated calls are cheap until the revision
// changes. Points at (1, 5) and (4, 2) give minX 1, minY 2, maxX 4 and maxY 5.
std::optional<Extent> ViewerHost::MapExtent() const {
  if (extent_) return extent_;
  const ObjectTree& tree = core_->tree;
  if (objectExtentRevision_ != tree.Revision()) {
    objectExtent_.reset();
    for (ItemId id = 1; id <= tree.LastId(); ++id) {
      const std::optional<ObjectPosition> f = tree.Position(id);
      if (!f || !tree.Placed(id)) continue;
      // A line's or polygon's own extent; a point's (or a geometry's that cannot be read)
      // position.
      Extent e{f->x, f->y, f->x, f->y};
      if (tree.Geometry(id).kind == GeometryKind::Wkb)
        if (const std::optional<WkbBox> box = WkbBounds(tree.Wkb(id)))
          e = Extent{box->minX, box->minY, box->maxX, box->maxY};
      objectExtent_ = objectExtent_ ? Union(*objectExtent_, e) : e;
    }
    objectExtentRevision_ = tree.Revision();
  }
  return objectExtent_;
}

void ViewerHost::PixelToWorld(std::int32_t x, std::int32_t y, Variant& hit, Variant& mapX,
                              Variant& height, Variant& mapY, Variant& extra) {
  const PendingFault fault = core_->Enter("KXWindow.PixelToWorld", 0, {}, x, y);
  const MapPoint p = window_.PixelToMap(x, y);
  // A ground set on the window decides first, then the map's extent; with neither, every pixel
  // misses. On a miss the coordinates are written as zeros, so callers must test hit: 0, 0 may
  // also be a real point.
  const std::optional<Extent> extent = window_.Ground() ? window_.Ground() : MapExtent();
  const bool onMap = extent && extent->Contains(p.x, p.y);
  hit = onMap ? kHitMap : kHitNothing;
  mapX = onMap ? p.x : 0.0;
  height = 0.0;
  mapY = onMap ? p.y : 0.0;
  extra = std::int32_t{0};
  fault.Raise();
}

// ---- KXCreator

void ViewerHost::CreatePolygon(const Variant& kind, std::int32_t a, double opacity, std::int32_t b,
                               std::int32_t c, std::int32_t d, std::string_view name,
                               std::shared_ptr<KXPolygon>& polygon) {
  const PendingFault fault =
      core_->Enter("KXCreator.CreatePolygon", 0, {}, kind, a, opacity, b, c, d, name);
  // Only the name goes into the tree; the other arguments are just logged. The item exists and the
  // out parameter is set before a pending fault is raised, so a failing call can still leave a
  // polygon behind.
  const ItemId id = core_->tree.AddPolygon(0, name);
  polygon = std::make_shared<PolygonObject>(core_, id);
  fault.Raise();
}

ItemId ViewerHost::ObjectIDToItemID(std::string_view objectId) {
  const PendingFault fault = core_->Enter("KXCreator.ObjectIDToItemID", 0, objectId, objectId);
  // The actions ask for the rows' objects from the last row up, which is the tree's order
  // backwards (or forwards), in steps when only some rows are acted on, a feature's label
  // beside it: the items beside the last answer, one step on from it, and two before the one
  // ahead of it are tried before the hash lookup, then the items a few steps from the last two.
  const auto near = [](ItemId id, std::int64_t step) {
    // Adds in unsigned arithmetic, which wraps at the ends of the range where signed addition
    // would be undefined.
    return static_cast<ItemId>(static_cast<std::uint32_t>(id) + static_cast<std::uint32_t>(step));
  };
  // Taken in 64 bits, as the difference of two IDs may not fit in one. If the last two answers
  // were 20 and then 18, the stride is -2 and the guesses are 17, 19, 16 and 18.
  const std::int64_t stride = std::int64_t{lastFound_[1]} - lastFound_[0];
  const ItemId guesses[] = {near(lastFound_[1], -1), near(lastFound_[1], 1),
                            near(lastFound_[1], stride), near(lastFound_[0], -2)};
  const ItemId id = core_->tree.ItemOfObject(objectId, guesses, lastFound_);
  if (id != 0) {
    // The pair moves on only after a hit, so a failed lookup leaves the guesses alone. The shift
    // must come before the prefetch, which takes the newest step as id minus lastFound_[0].
    lastFound_[0] = lastFound_[1];
    lastFound_[1] = id;
    // The next answers are likely as far on again: what finding them reads is fetched ahead.
    core_->tree.PrefetchAhead(id, static_cast<ItemId>(std::int64_t{id} - lastFound_[0]));
  }
  if (id == 0)
    HostCore::Fail(err::kInvalidProcedureCall, "KXCreator.ObjectIDToItemID: no object with ID \"" +
                                                   std::string(objectId) + "\"");
  return fault.Deliver(id);
}

// ---- KXTree

ItemId ViewerHost::GetNextItem(ItemId item, std::int32_t relation) {
  const PendingFault fault = core_->Enter("KXTree.GetNextItem", item, {}, item, relation);
  const ObjectTree& tree = core_->tree;
  if (relation == kFirstChild) {
    // Item 0 is the top level, not an item, so it skips the live check here; the sibling branch
    // makes no such exception.
    if (item != 0) core_->RequireLive("KXTree.GetNextItem", item);
    return fault.Deliver(tree.FirstChild(item));
  }
  if (relation == kNextSibling) {
    core_->RequireLive("KXTree.GetNextItem", item);
    return fault.Deliver(tree.NextSibling(item));
  }
  HostCore::Fail(err::kInvalidProcedureCall,
                 "KXTree.GetNextItem: unknown relation " + std::to_string(relation));
}

std::int32_t ViewerHost::IsGroup(ItemId item) {
  const PendingFault fault = core_->Enter("KXTree.IsGroup", item, {}, item);
  core_->RequireLive("KXTree.IsGroup", item);
  return fault.Deliver(core_->tree.Kind(item) == ItemKind::Group ? 1 : 0);
}

// Items that are neither objects nor polygons give null, not an error. The spare handle is rebound
// only while the host holds the sole reference; a caller that keeps its shared pointer raises the
// count, so the next call makes a new handle. A caller that kept only a raw pointer would see the
// handle turn to another item.
std::shared_ptr<Object> ViewerHost::GetObject(ItemId item) {
  const PendingFault fault = core_->Enter("KXTree.GetObject", item, {}, item);
  core_->RequireLive("KXTree.GetObject", item);
  switch (core_->tree.Kind(item)) {
    case ItemKind::Feature:
    case ItemKind::Annotation:
      // The panel asks for one object per feature and lets it go before the next; reusing the
      // handle nobody else holds spares an allocation per feature.
      if (spareHandle_ && spareHandle_.use_count() == 1)
        spareHandle_->Rebind(item);
      else
        spareHandle_ = std::make_shared<FeatureObject>(core_, item);
      fault.Raise();
      return spareHandle_;
    case ItemKind::Polygon:
      return fault.Deliver(std::make_shared<PolygonObject>(core_, item));
    case ItemKind::Group:
    case ItemKind::Empty:
      break;
  }
  return fault.Deliver(nullptr);
}

// ---- KXFeatureReader

std::optional<std::vector<ItemId>> ViewerHost::FeatureItems(ItemId group) {
  const ObjectTree& tree = core_->tree;
  // This bulk read does not go through Enter, so it declines while the injector is active;
  // otherwise its reads would go unlogged and armed faults would not strike.
  if (core_->faults.Active() || group == 0 || tree.Kind(group) != ItemKind::Group) return {};
  std::vector<ItemId> items;
  items.reserve(tree.Size());
  bool objects = true;  // every item below the group a group or an object
  // Groups are entered and objects collected. A single polygon or empty item stops the walk and
  // makes the whole answer nullopt, not a partial list. A group without any items gives an empty
  // list, which is a valid answer.
  tree.Walk(group, [&](ItemId id, int) {
    switch (tree.Kind(id)) {
      case ItemKind::Group:
        return WalkStep::Into;
      case ItemKind::Feature:
      case ItemKind::Annotation:
        items.push_back(id);
        return WalkStep::Over;
      case ItemKind::Polygon:
      case ItemKind::Empty:
        break;
    }
    objects = false;
    return WalkStep::Stop;
  });
  if (!objects) return {};
  return items;
}

// Overwrites the caller's Feature in place, so its strings can reuse their storage from item to
// item. The attribute text is cleared first because the tree appends to it. An item without a
// position gets the default one, and no error is raised.
void ViewerHost::ReadFeature(ItemId item, Feature& out) const {
  const ObjectTree& tree = core_->tree;
  const ObjectPosition at = tree.Position(item).value_or(ObjectPosition{});
  out.x = at.x;
  out.y = at.y;
  out.objectId.assign(tree.ObjectId(item));
  out.attributeText.clear();
  tree.AppendAttributeText(item, out.attributeText);
}

ItemId ViewerHost::FindItem(std::string_view name) {
  const PendingFault fault = core_->Enter("KXTree.FindItem", 0, {}, name);
  // The tree's answer is passed on as it is; a name without a match is not turned into an error
  // here.
  return fault.Deliver(core_->tree.FindByName(name));
}

// The tree reports a refusal as ID 0, which becomes an error naming the operation that asked.
ItemId ViewerHost::AddGroup(std::string_view operation, std::string_view name, ItemId parent) {
  const ItemId id = core_->tree.AddGroup(parent, name);
  if (id == 0) HostCore::Fail(err::kInvalidProcedureCall, std::string(operation) + ": failed");
  return id;
}

ItemId ViewerHost::CreateGroup(std::string_view name, ItemId parent) {
  const PendingFault fault = core_->Enter("KXTree.CreateGroup", parent, {}, name, parent);
  // Nested groups go through CreateSubGroup, which requires a live group as parent; here the
  // parent is only logged and checked.
  if (parent != 0)
    HostCore::Fail(err::kInvalidProcedureCall,
                   "KXTree.CreateGroup: parent must be 0, got " + std::to_string(parent));
  return fault.Deliver(AddGroup("KXTree.CreateGroup", name, 0));
}

ItemId ViewerHost::CreateSubGroup(std::string_view name, ItemId parent) {
  const PendingFault fault = core_->Enter("KXTree.CreateSubGroup", parent, {}, name, parent);
  core_->RequireGroup("KXTree.CreateSubGroup", parent);
  return fault.Deliver(AddGroup("KXTree.CreateSubGroup", name, parent));
}

void ViewerHost::MoveItem(ItemId item, ItemId newParent) {
  const PendingFault fault = core_->Enter("KXTree.MoveItem", item, {}, item, newParent);
  core_->RequireLive("KXTree.MoveItem", item);
  // 0 means the top level, which is no item and would not pass the group check.
  if (newParent != 0) core_->RequireGroup("KXTree.MoveItem", newParent);
  // Moving C, then B, then A out of one parent leaves them as A, B, C in the new one. A move into
  // the item's own subtree is refused by the tree before the move order is updated, so nothing
  // changes.
  if (!core_->moves.Move(core_->tree, item, newParent))
    HostCore::Fail(err::kInvalidProcedureCall, "KXTree.MoveItem: cannot move item " +
                                                   std::to_string(item) + " into itself (item " +
                                                   std::to_string(newParent) + ")");
  fault.Raise();
}

void ViewerHost::DeleteItem(ItemId item) {
  const PendingFault fault = core_->Enter("KXTree.DeleteItem", item, {}, item);
  core_->RequireLive("KXTree.DeleteItem", item);
  core_->tree.Remove(item);
  // The option goes with the item, so ItemOption stops reporting it. Handles to the item are not
  // told; they find out through their own checks at the next call.
  core_->options.erase(item);
  fault.Raise();
}

void ViewerHost::SetVisibility(ItemId item, std::int32_t visible) {
  const PendingFault fault = core_->Enter("KXTree.SetVisibility", item, {}, item, visible);
  core_->RequireLive("KXTree.SetVisibility", item);
  // Any value but 0 shows the item, negative ones included.
  core_->tree.SetVisible(item, visible != 0);
  fault.Raise();
}

std::string ViewerHost::GetClientData(ItemId item, std::string_view key) {
  const PendingFault fault = core_->Enter("KXTree.GetClientData", item, {}, item, key);
  core_->RequireLive("KXTree.GetClientData", item);
  fault.Raise();
  return core_->tree.ClientData(item, key);
}

void ViewerHost::SetClientData(ItemId item, std::string_view key, std::string_view text) {
  const PendingFault fault = core_->Enter("KXTree.SetClientData", item, {}, item, key, text);
  core_->RequireLive("KXTree.SetClientData", item);
  core_->tree.SetClientData(item, key, text);
  fault.Raise();
}

std::shared_ptr<KXItem> ViewerHost::GetLayer(ItemId item) {
  const PendingFault fault = core_->Enter("KXTree.GetLayer", item, {}, item);
  // Only groups have a layer object; a feature or polygon raises. Each call makes a new one, but
  // its state lives in the core, so two objects for one item act on the same data.
  core_->RequireGroup("KXTree.GetLayer", item);
  return fault.Deliver(std::make_shared<ItemObject>(core_, item));
}

void ViewerHost::EditItems(const Variant& items) {
  const PendingFault fault = core_->Enter("KXTree.EditItems", 0, {}, items);
  if (items.type() != VarType::Array)
    HostCore::Fail(err::kTypeMismatch, "KXTree.EditItems: expected an array of item IDs, got " +
                                           std::string(TypeName(items)));
  // The IDs are collected aside and replace the edit set only after every element has passed, so a
  // bad element leaves the old set intact. Given a live Long and then a String, the error names
  // element 1. Duplicates are kept, and an empty array clears the set.
  std::vector<ItemId> ids;
  ids.reserve(items.AsArray().size());
  for (std::size_t i = 0; i < items.AsArray().size(); ++i) {
    const Variant& v = items.AsArray()[i];
    if (v.type() != VarType::Long)
      HostCore::Fail(err::kTypeMismatch, "KXTree.EditItems: element " + std::to_string(i) + " is " +
                                             std::string(TypeName(v)) + ", not Long");
    core_->RequireLive("KXTree.EditItems", v.AsLong());
    ids.push_back(v.AsLong());
  }
  editSet_ = std::move(ids);
  fault.Raise();
}

void ViewerHost::EnableTreeUpdates(std::int32_t enable) {
  const PendingFault fault = core_->Enter("KXTree.EnableTreeUpdates", 0, {}, enable);
  // Suspensions nest like render locks but with the values reversed: 0 adds one and 1 takes one
  // away, raising when none is left.
  if (enable == 0) {
    ++treeSuspended_;
  } else if (enable == kShow) {
    if (treeSuspended_ == 0)
      HostCore::Fail(err::kInvalidProcedureCall,
                     "KXTree.EnableTreeUpdates: tree updates are not suspended");
    --treeSuspended_;
  } else {
    HostCore::Fail(err::kInvalidProcedureCall,
                   "KXTree.EnableTreeUpdates: expected 0 or 1, got " + std::to_string(enable));
  }
  fault.Raise();
}

std::optional<std::int32_t> ViewerHost::ItemOption(ItemId item) const {
  auto it = core_->options.find(item);
  // No value means that no option is recorded, which differs from an option set to 0.
  if (it == core_->options.end()) return std::nullopt;
  return it->second;
}

void RegisterViewerHost(ObjectRegistry& registry, std::shared_ptr<ViewerHost> host) {
  // The factory holds the host, keeping it alive as long as the factory itself, and each request
  // gives the same host, not a new one.
  registry.Register(kHostProgId, [host = std::move(host)]() -> std::shared_ptr<Object> {
    return std::static_pointer_cast<KX>(host);
  });
}

}  // namespace vx::viewer
