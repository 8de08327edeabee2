#include "viewer/host_objects.h"

namespace vx::viewer {

void FeatureObject::Check(std::string_view operation) {
  const ObjectTree& tree = core_->tree;
  const std::string_view objectId = tree.ObjectId(item_);
  core_->Enter(operation, item_, objectId, objectId);
  if (!tree.IsObject(item_))
    HostCore::Fail(err::kInvalidProcedureCall, std::string(operation) + ": the object of item " +
                                                   std::to_string(item_) + " was deleted");
}

void FeatureObject::GetPosition(Variant& x, Variant& y, Variant& z, Variant& a, Variant& b,
                                Variant& c) {
  Check("KXObject.GetPosition");
  const ObjectPosition at = *core_->tree.Position(item_);
  x = at.x;
  y = at.y;
  z = at.z;
  a = Variant();
  b = Variant();
  c = Variant();
}

std::string FeatureObject::GetObjectID() {
  Check("KXObject.GetObjectID");
  return std::string(core_->tree.ObjectId(item_));
}

std::string FeatureObject::GetAttributeText() {
  Check("KXObject.GetAttributeText");
  return core_->tree.AttributeText(item_);
}

void ItemObject::SetOption(std::int32_t option) {
  core_->Enter("KXItem.SetOption", item_, {}, item_, option);
  core_->RequireLive("KXItem.SetOption", item_);
  core_->options[item_] = option;
}

void ItemObject::SetParam(std::int32_t code, const Variant& value) {
  core_->Enter("KXItem.SetParam", item_, {}, item_, code, value);
  core_->RequireLive("KXItem.SetParam", item_);
  double number;
  try {
    number = ToDouble(value);
  } catch (const RuntimeError& e) {
    HostCore::Fail(e.number(), "KXItem.SetParam: parameter " + std::to_string(code) +
                                   " needs a number, not " + std::string(TypeName(value)));
  }
  core_->tree.SetLayerParam(item_, code, number);
}

void PolygonObject::AddPoint(double x, double height, double y, std::int32_t flags) {
  core_->Enter("KXPolygon.AddPoint", item_, {}, item_, x, height, y, flags);
  core_->RequireLive("KXPolygon.AddPoint", item_);
  core_->tree.AddVertex(item_, Vertex{x, height, y});
}

void PolygonObject::SetPoint(std::int32_t index, double x, double height, double y,
                             std::int32_t flags) {
  core_->Enter("KXPolygon.SetPoint", item_, {}, item_, index, x, height, y, flags);
  core_->RequireLive("KXPolygon.SetPoint", item_);
  if (index < 0 || static_cast<std::size_t>(index) >= core_->tree.Vertices(item_).size())
    HostCore::Fail(err::kSubscriptOutOfRange, StandardDescription(err::kSubscriptOutOfRange));
  core_->tree.SetVertex(item_, static_cast<std::size_t>(index), Vertex{x, height, y});
}

}  // namespace vx::viewer
