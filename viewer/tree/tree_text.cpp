/*
 * Builds the whole text in one walk from item 0, each item adding its line to the same string.
 */
#include "viewer/tree/tree_text.h"

#include "platform/line_escape.h"
#include "platform/variant.h"

namespace vx::viewer {

namespace {

std::string_view KindName(ItemKind kind) {
  switch (kind) {
    case ItemKind::Group:
      return "group";
    case ItemKind::Feature:
      return "feature";
    case ItemKind::Annotation:
      return "label";
    case ItemKind::Polygon:
      return "polygon";
    // Empty shares the fallback name with values outside the list.
    case ItemKind::Empty:
      break;
  }
  return "item";
}

}  // namespace

std::string TreeText(const ObjectTree& tree) {
  std::string out;
  tree.Walk(0, [&](ItemId id, int depth) {
    const ItemKind kind = tree.Kind(id);
    out += std::to_string(depth) + '\t' + std::to_string(id) + '\t';
    out.append(KindName(kind)).push_back('\t');
    // Only this field is free text; the others are numbers or fixed words and need no escaping.
    AppendLineEscaped(out, tree.IsObject(id) ? tree.ObjectId(id) : tree.Name(id));
    out += tree.Visible(id) ? "\t1" : "\t0";
    if (kind == ItemKind::Polygon) {
      // Written before the vertices are looked at, so a polygon without them still has this
      // column, left empty.
      out.push_back('\t');
      bool first = true;
      for (const Vertex& v : tree.Vertices(id)) {
        if (!first) out.push_back(' ');
        first = false;
        out += FormatDouble(v.x) + ',' + FormatDouble(v.y);
      }
    }
    out.push_back('\n');
  });
  return out;
}

}  // namespace vx::viewer
