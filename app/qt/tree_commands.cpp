#include "app/qt/tree_commands.h"

#include "app/qt/attribute_fields.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::qt {

namespace {

// Calls `visit` for the items of the subtree of `root` in pre-order, until it returns false.
template <typename Visit>
void ForSubtree(const viewer::ObjectTree& tree, ItemId root, Visit visit) {
  if (!tree.Exists(root)) return;
  ItemId id = root;
  while (id != 0) {
    if (!visit(id)) return;
    if (const ItemId child = tree.FirstChild(id)) {
      id = child;
      continue;
    }
    while (id != root && tree.NextSibling(id) == 0)
      id = tree.Parent(id);
    id = id == root ? 0 : tree.NextSibling(id);
  }
}

}  // namespace

ItemId LayerOfItem(const viewer::ObjectTree& tree, ItemId item) {
  while (item != 0 && tree.Parent(item) != 0)
    item = tree.Parent(item);
  return item;
}

ItemId FirstObject(const viewer::ObjectTree& tree, ItemId item) {
  ItemId found = 0;
  ForSubtree(tree, item, [&](ItemId id) {
    if (tree.IsObject(id)) found = id;
    return found == 0;
  });
  return found;
}

std::vector<std::string> FieldNames(const viewer::ObjectTree& tree, ItemId layer) {
  for (const ItemId group : {layer, tree.FirstChild(layer)}) {
    if (group == 0 || tree.Kind(group) != viewer::ItemKind::Group) continue;
    if (const auto info = viewer::ParseLayerBaseInfo(tree.ClientData(group, "LayerBaseInfo"))) {
      std::vector<std::string> names;
      for (const viewer::LayerFieldInfo& f : info->fields)
        names.push_back(f.xmlName);
      return names;
    }
  }
  std::vector<std::string> names;
  const ItemId first = FirstObject(tree, layer);
  if (tree.Kind(first) != viewer::ItemKind::Feature) return names;
  for (FieldValue& f : FieldsOf(tree.AttributeText(first)))
    names.push_back(std::move(f.name));
  return names;
}

std::int64_t SetSubtreeVisible(viewer::ObjectTree& tree, ItemId item, bool visible) {
  std::int64_t changed = 0;
  ForSubtree(tree, item, [&](ItemId id) {
    if (tree.Visible(id) != visible) {
      tree.SetVisible(id, visible);
      ++changed;
    }
    return true;
  });
  return changed;
}

std::int64_t SubtreeSize(const viewer::ObjectTree& tree, ItemId item) {
  std::int64_t n = 0;
  ForSubtree(tree, item, [&](ItemId) {
    ++n;
    return true;
  });
  return n;
}

}  // namespace vx::qt
