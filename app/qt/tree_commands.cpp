/*
 * Answers questions about the object tree and changes visibility in it, with item id 0 standing
 * for "none". LayerOfItem climbs parent links, while the subtree functions check that the item
 * exists and then visit it through the tree's Walk. FieldNames relies on FirstObject when no layer
 * record can be parsed.
 */
#include "app/qt/tree_commands.h"

#include "app/qt/attribute_fields.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::qt {

ItemId LayerOfItem(const viewer::ObjectTree& tree, ItemId item) {
  while (item != 0 && tree.Parent(item) != 0)
    item = tree.Parent(item);
  return item;
}

ItemId FirstObject(const viewer::ObjectTree& tree, ItemId item) {
  ItemId found = 0;
  if (tree.Exists(item))
    tree.Walk(item, [&](ItemId id, int) {
      if (tree.IsObject(id)) found = id;
      return found == 0 ? viewer::WalkStep::Into : viewer::WalkStep::Stop;
    });
  return found;
}

std::vector<std::string> FieldNames(const viewer::ObjectTree& tree, ItemId layer) {
  for (const ItemId group : {layer, tree.FirstChild(layer)}) {
    if (group == 0 || tree.Kind(group) != viewer::ItemKind::Group) continue;
    // The first record that parses settles the answer, even if it lists no fields; attribute text
    // is then not consulted.
    if (const auto info = viewer::ParseLayerBaseInfo(tree.ClientData(group, "LayerBaseInfo"))) {
      std::vector<std::string> names;
      for (const viewer::LayerFieldInfo& f : info->fields)
        names.push_back(f.xmlName);
      return names;
    }
  }
  std::vector<std::string> names;
  const ItemId first = FirstObject(tree, layer);
  // If the first object is an annotation the list stays empty, even when features follow it.
  if (tree.Kind(first) != viewer::ItemKind::Feature) return names;
  for (FieldValue& f : FieldsOf(tree.AttributeText(first)))
    names.push_back(std::move(f.name));
  return names;
}

std::int64_t SetSubtreeVisible(viewer::ObjectTree& tree, ItemId item, bool visible) {
  std::int64_t changed = 0;
  if (tree.Exists(item))
    tree.Walk(item, [&](ItemId id, int) {
      // Items already in the asked state are neither written nor counted: with two such items
      // among five, the result is 3.
      if (tree.Visible(id) != visible) {
        tree.SetVisible(id, visible);
        ++changed;
      }
    });
  return changed;
}

std::int64_t SubtreeSize(const viewer::ObjectTree& tree, ItemId item) {
  std::int64_t n = 0;
  if (tree.Exists(item)) tree.Walk(item, [&](ItemId, int) { ++n; });
  return n;
}

}  // namespace vx::qt
