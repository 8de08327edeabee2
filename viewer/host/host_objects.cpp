/*
 * Carries out calls on handles by reading or changing the shared tree at the handle's item ID.
 * Each operation passes the entry check, which may log the call or raise an armed fault, then
 * makes sure the item still exists and does its work. A fault kept for after the call is raised
 * last, once the effect is in place.
 */
#include "viewer/host/host_objects.h"

namespace vx::viewer {

// The entry check comes before the item check, so a call on a deleted item is still logged and an
// armed fault wins over the deletion error.
PendingFault FeatureObject::Check(std::string_view operation) {
  const ObjectTree& tree = core_->tree;
  PendingFault fault;
  // The object ID is looked up for the call log and the faults only.
  if (core_->faults.Active()) [[unlikely]] {
    const std::string_view objectId = tree.ObjectId(item_);
    fault = core_->Enter(operation, item_, objectId, objectId);
  }
  if (!tree.IsObject(item_))
    HostCore::Fail(err::kInvalidProcedureCall, std::string(operation) + ": the object of item " +
                                                   std::to_string(item_) + " was deleted");
  return fault;
}

void FeatureObject::GetPosition(Variant& x, Variant& y, Variant& z, Variant& a, Variant& b,
                                Variant& c) {
  const PendingFault fault = Check("KXObject.GetPosition");
  // The dereference relies on Check, which has already raised if the item is no longer an object.
  const ObjectPosition at = *core_->tree.Position(item_);
  x = at.x;
  y = at.y;
  z = at.z;
  a = Variant();
  b = Variant();
  c = Variant();
  fault.Raise();
}

std::string FeatureObject::GetObjectID() {
  const PendingFault fault = Check("KXObject.GetObjectID");
  fault.Raise();  // a getter's effect is its result, which a failing call does not give
  return std::string(core_->tree.ObjectId(item_));
}

std::string FeatureObject::GetAttributeText() {
  const PendingFault fault = Check("KXObject.GetAttributeText");
  fault.Raise();
  return core_->tree.AttributeText(item_);
}

void ItemObject::SetOption(std::int32_t option) {
  const PendingFault fault = core_->Enter("KXItem.SetOption", item_, {}, item_, option);
  core_->RequireLive("KXItem.SetOption", item_);
  core_->options[item_] = option;
  fault.Raise();
}

void ItemObject::SetParam(std::int32_t code, const Variant& value) {
  const PendingFault fault = core_->Enter("KXItem.SetParam", item_, {}, item_, code, value);
  core_->RequireLive("KXItem.SetParam", item_);
  double number;
  // A failed conversion is raised again under its own number, with a text naming the parameter and
  // the type given. Nothing has been stored by then.
  try {
    number = ToDouble(value);
  } catch (const RuntimeError& e) {
    HostCore::Fail(e.number(), "KXItem.SetParam: parameter " + std::to_string(code) +
                                   " needs a number, not " + std::string(TypeName(value)));
  }
  core_->tree.SetLayerParam(item_, code, number);
  fault.Raise();
}

void PolygonObject::AddPoint(double x, double height, double y, std::int32_t flags) {
  const PendingFault fault =
      core_->Enter("KXPolygon.AddPoint", item_, {}, item_, x, height, y, flags);
  core_->RequireLive("KXPolygon.AddPoint", item_);
  // The flags reach the call log only; the vertex takes x, height and y, in that order.
  core_->tree.AddVertex(item_, Vertex{x, height, y});
  fault.Raise();
}

void PolygonObject::SetPoint(std::int32_t index, double x, double height, double y,
                             std::int32_t flags) {
  const PendingFault fault =
      core_->Enter("KXPolygon.SetPoint", item_, {}, item_, index, x, height, y, flags);
  core_->RequireLive("KXPolygon.SetPoint", item_);
  // With three vertices, indexes 0 to 2 pass, while 3 and -1 raise: this call replaces a vertex
  // and cannot append one.
  if (index < 0 || static_cast<std::size_t>(index) >= core_->tree.Vertices(item_).size())
    HostCore::Fail(err::kSubscriptOutOfRange, StandardDescription(err::kSubscriptOutOfRange));
  core_->tree.SetVertex(item_, static_cast<std::size_t>(index), Vertex{x, height, y});
  fault.Raise();
}

}  // namespace vx::viewer
